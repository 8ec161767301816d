/*
 * Shows the synchronisation groups the ticked players belong to and makes all ticked players join
 * the group that is tapped. The constructor stores one member id per group, and playlists() turns
 * these ids back into groups whenever the table asks for rows, heights or cells. A tap resolves
 * its row to a player, takes that player's group, hands it to joinGroup and closes the picker.
 */
#include "MPAVSelectPlaylist.h"

#include <algorithm>

#include "NowPlayingViewController.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/UI/TableView.h"

namespace hv {

namespace {

// A member row gets the same cell with or without the kRowLast flag. Kinds not named here fall
// through to the empty cell.
const char* playlistCellIdentifier(int kind) {
    switch (kind) {
    case HVSyncedPlaylist::kRowMember:
    case HVSyncedPlaylist::kRowMember | HVSyncedPlaylist::kRowLast:
        return "ServerPlayerCell";
    case HVSyncedPlaylist::kRowGroup:
        return "SyncedListCell";
    default:
        return "EmptyCell";
    }
}

// The cases must match those of playlistCellIdentifier, or a cell would be given the height of
// another kind. Rows with an empty cell become gaps of 2 points.
double playlistRowHeight(int kind) {
    switch (kind) {
    case HVSyncedPlaylist::kRowMember:
    case HVSyncedPlaylist::kRowMember | HVSyncedPlaylist::kRowLast:
        return 53;
    case HVSyncedPlaylist::kRowGroup:
        return 24;
    default:
        return 2;
    }
}

}  // namespace

MPAVSelectPlaylist::MPAVSelectPlaylist(Value selections, NPUIMultiPlayer& multiplayer)
    : MPAVSelectBase(std::move(selections), multiplayer, StringTable::text("SYNCHRONIZE", "Synchronize"),
                     NowPlayingViewController::formatted(
                         "Please select the Playlist/Player to sync to.\nNote: If you have selected players "
                         "currently connected to a different server, these will first be connected to %@.",
                         currentServerName())) {
    // With A and B ticked in one group, C in another and D in none, the stored ids are A and C.
    // The base constructor has already filled selections_, so checkedPlayers can be used here.
    std::vector<HVSyncedPlaylist*> listed;
    for (HVPlayer* player : checkedPlayers()) {
        HVSyncedPlaylist* group = player->syncedPlaylist();
        if (!group || std::find(listed.begin(), listed.end(), group) != listed.end()) continue;
        listed.push_back(group);
        groupMemberIDs_.push_back(player->playerID());
    }
}

// Groups are looked up anew on each call, so no group pointer is held between table callbacks. A
// stored player that is gone or has left its group drops out. If two stored players now share a
// group, it is listed once, which is why duplicates are checked here again.
std::vector<HVSyncedPlaylist*> MPAVSelectPlaylist::playlists() const {
    std::vector<HVSyncedPlaylist*> listed;
    for (const std::string& playerID : groupMemberIDs_) {
        HVPlayer* member = HVPlayer::findPlayer(playerID);
        HVSyncedPlaylist* group = member ? member->syncedPlaylist() : nullptr;
        if (group && std::find(listed.begin(), listed.end(), group) == listed.end()) listed.push_back(group);
    }
    return listed;
}

IndexPath MPAVSelectPlaylist::rowPath(int row) const { return HVSyncedPlaylist::indexPath4Row(row, playlists()); }

int MPAVSelectPlaylist::numberOfRowsInSection(TableView&, int) {
    return HVSyncedPlaylist::rowsInSelection(playlists());
}

std::shared_ptr<TableViewCell> MPAVSelectPlaylist::cellForRowAtIndexPath(TableView&, const IndexPath& path) {
    IndexPath row = rowPath(path[1]);
    return cellForKind(row.size() < 2 ? kEmptyCell : playlistCellIdentifier(row[1]), row);
}

double MPAVSelectPlaylist::heightForRowAtIndexPath(TableView&, const IndexPath& path) {
    IndexPath row = rowPath(path[1]);
    // A path too short to hold a kind gets the height of the empty cell that cellForRowAtIndexPath
    // picks for it.
    return row.size() < 2 ? 2 : playlistRowHeight(row[1]);
}

HVPlayer* MPAVSelectPlaylist::listPlayer4IndexPath(const std::optional<IndexPath>& rowPath) const {
    return HVSyncedPlaylist::player4IndexPath(rowPath, playlists());
}

HVPlayer* MPAVSelectPlaylist::serverPlayer4IndexPath(const std::optional<IndexPath>& rowPath) const {
    return HVSyncedPlaylist::player4IndexPath(rowPath, playlists());
}

// If the row yields no player, or its player has no group any more, nothing is joined, yet the
// page is still told and the picker still closes.
void MPAVSelectPlaylist::didSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    HVPlayer* chosen = HVSyncedPlaylist::player4IndexPath(rowPath(path[1]), playlists());
    if (HVSyncedPlaylist* group = chosen ? chosen->syncedPlaylist() : nullptr) joinGroup(group);
    announceAndDismiss();
}

// Each player takes the route that fits where it is now. With a current server, a player on
// another server uses grab, one without a server uses udapGrab, and one already on the current
// server is added directly. A player there that is already a member is left alone, so choosing its
// own group changes nothing for it.
void MPAVSelectPlaylist::joinGroup(HVSyncedPlaylist* group) {
    HVServer* current = HVServer::currentServer();
    for (HVPlayer* player : checkedPlayers()) {
        if (player->server() != current) {
            if (player->server())
                player->grab(group);
            else
                player->udapGrab(group);
        } else if (!group->isMember(player)) {
            group->addSyncedPlayer(player);
        }
    }
}

}  // namespace hv
