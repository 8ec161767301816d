// The picker's rows: every listed server is a block of a header row, its
// players and a last row (a server without players is one row); the rows
// are counted and addressed by index paths.
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"

namespace hv {

namespace {

// The listed servers of the picker rows: the selection without the current
// server unless it is wanted.
std::vector<HVServer*> listedServers(const std::vector<std::shared_ptr<HVServer>>& selection, bool withCurrentServer) {
    // The pointers are borrowed from the selection and hold only as long as its shared pointers
    // do. A position in this list, not in the registry, is the first number of the paths that
    // indexPath4Row makes.
    std::vector<HVServer*> listed;
    for (const auto& server : selection)
        if (withCurrentServer || server.get() != HVServer::currentServer()) listed.push_back(server.get());
    return listed;
}

// A header and a last row frame the players, so 3 players take 5 rows; without players both frames
// fall together in one row.
int blockRows(HVServer* server) {
    size_t players = HVPlayer::playersForServer(server).size();
    return players == 0 ? 1 : int(players) + 2;
}

// Counts through the whole registry and gives -1 for a server that is not in it; server4IndexPath
// answers such a path with null.
int registryPosition(const HVServer* server) {
    const auto& registry = HVServer::registry();
    for (size_t i = 0; i < registry.size(); ++i)
        if (registry[i].get() == server) return int(i);
    return -1;
}

}  // namespace

int HVServer::rowsInSelection(const std::vector<std::shared_ptr<HVServer>>& selection, bool withCurrentServer) {
    // Starts at 1 for the row after the last block, which indexPath4Row reports as kRowPastEnd.
    // Two listed servers with 0 and 3 players give 1 + 1 + 5 = 7 rows.
    int rows = 1;
    for (HVServer* server : listedServers(selection, withCurrentServer)) rows += blockRows(server);
    return rows;
}

int HVServer::rows() { return rowsInSelection(registry(), false); }

// Takes whole blocks off the row until it falls inside one. With servers of 0 and 3 players, row 4
// loses the first block and becomes row 3 of the second, which is member 2, its last player. The
// row must not be negative.
std::optional<IndexPath> HVServer::indexPath4Row(int row, const std::vector<std::shared_ptr<HVServer>>* selection,
                                                 bool withCurrentServer) {
    if (!selection) return std::nullopt;
    auto listed = listedServers(*selection, withCurrentServer);
    for (size_t position = 0; position < listed.size(); ++position) {
        int players = int(HVPlayer::playersForServer(listed[position]).size());
        int block = blockRows(listed[position]);
        if (row >= block) {
            row -= block;
            continue;
        }
        int at = int(position);
        if (players == 0) return IndexPath{at, kRowLast | kRowHeader};
        if (row == 0) return IndexPath{at, kRowHeader};
        if (row <= players) {
            int member = row - 1;
            // Player rows alone carry a third number, the member; header and last rows stop at
            // two, and player4IndexPath tells them apart by that.
            return IndexPath{at, member == players - 1 ? (kRowLast | kRowPlayer) : kRowPlayer, member};
        }
        return IndexPath{at, kRowLast};
    }
    return IndexPath{kRowPastEnd, 0};
}

std::optional<IndexPath> HVServer::indexPath4Row(int row) { return indexPath4Row(row, &registry(), false); }

HVServer* HVServer::server4IndexPath(const std::optional<IndexPath>& path,
                                     const std::vector<std::shared_ptr<HVServer>>& selection, bool withCurrentServer) {
    if (!path || path->size() < 2 || (*path)[0] < 0) return nullptr;
    auto listed = listedServers(selection, withCurrentServer);
    return size_t((*path)[0]) < listed.size() ? listed[size_t((*path)[0])] : nullptr;
}

HVServer* HVServer::server4IndexPath(const std::optional<IndexPath>& path) {
    return server4IndexPath(path, registry(), false);
}

HVPlayer* HVServer::player4IndexPath(const std::optional<IndexPath>& path,
                                     const std::vector<std::shared_ptr<HVServer>>& selection, bool withCurrentServer) {
    // The size alone decides here, not the flags, so a path from indexPath4PlayerPos, flagged
    // kRowHeader, still finds its player.
    if (!path || path->size() != 3) return nullptr;
    HVServer* server = server4IndexPath(path, selection, withCurrentServer);
    if (!server) return nullptr;
    auto players = HVPlayer::playersForServer(server);
    int member = (*path)[2];
    return member >= 0 && size_t(member) < players.size() ? players[size_t(member)] : nullptr;
}

HVPlayer* HVServer::player4IndexPath(const std::optional<IndexPath>& path) {
    return player4IndexPath(path, registry(), false);
}

// The way back from indexPath4Row: with servers of 0 and 3 players, member 2 of position 1 gives 1
// + 1 + 2 = row 4.
int HVServer::row4IndexPath(const IndexPath& path, const std::vector<std::shared_ptr<HVServer>>& selection,
                            bool withCurrentServer) {
    if (path.size() < 2) return 0;
    auto listed = listedServers(selection, withCurrentServer);
    int row = 0;
    for (size_t position = 0; position < listed.size() && int(position) < path[0]; ++position)
        row += blockRows(listed[position]);
    if (path.size() == 3) return row + 1 + path[2];
    // Compared for equality, not as a bit: the single row of a server without players also has
    // kRowHeader set and must stay at the start of its block. For 3 players the last row lies 4
    // below the header.
    if (path[1] == kRowLast && path[0] >= 0 && size_t(path[0]) < listed.size())
        row += int(HVPlayer::playersForServer(listed[size_t(path[0])]).size()) + 1;
    return row;
}

int HVServer::row4IndexPath(const IndexPath& path) { return row4IndexPath(path, registry(), false); }

IndexPath HVServer::indexPath() const {
    bool hasPlayers = !HVPlayer::playersForServer(this).empty();
    return IndexPath{registryPosition(this), hasPlayers ? kRowHeader : (kRowLast | kRowHeader)};
}

// Keeps kRowHeader even with a member, since row4IndexPath looks at the third number first.
// Without players there is no member to name, and the path is that of the single row.
IndexPath HVServer::indexPath4PlayerPos(bool last) const {
    int players = int(HVPlayer::playersForServer(this).size());
    if (players == 0) return IndexPath{registryPosition(this), kRowLast | kRowHeader};
    return IndexPath{registryPosition(this), kRowHeader, last ? players - 1 : 0};
}

}  // namespace hv
