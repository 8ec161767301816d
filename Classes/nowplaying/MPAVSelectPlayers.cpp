/*
 * Lists servers with their players as a checklist and, on Done, moves the ticked players to one
 * target server. Table rows are flat numbers; rowPath turns each into a path that tells a server
 * header from a player row, and the table callbacks decide by that kind. Ticks live in the
 * inherited selections_ dictionary, which the taps write and moveCheckedPlayersTo reads through
 * checkedPlayers. The server list is fixed in the constructor, so row numbers refer to the same
 * list of servers while the picker is open.
 */
#include "MPAVSelectPlayers.h"

#include "NowPlayingViewController.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationController.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

namespace {

// Element 1 of a row path holds the row's kind, with kRowLast added as a flag. The flag is masked
// out so that a row marked as last still counts as a player. A missing or shorter path is not a
// player.
bool playersRowIsPlayer(const std::optional<IndexPath>& rowPath) {
    return rowPath && rowPath->size() >= 2 && ((*rowPath)[1] & ~HVServer::kRowLast) == HVServer::kRowPlayer;
}

const char* playersCellIdentifier(const std::optional<IndexPath>& rowPath) {
    if (playersRowIsPlayer(rowPath)) return MPBase::kServerPlayerCell;
    if (rowPath && rowPath->size() >= 2 && ((*rowPath)[1] & ~HVServer::kRowLast) == HVServer::kRowHeader)
        return MPBase::kServerCell;
    return MPBase::kEmptyCell;
}

// The entry of the show-up table the picker's re-synchronisations share.
const int kPlayersResyncTag = 0;

}  // namespace

// The tapped player is kept as an id, with an empty string for none, so no pointer to it can go
// stale while the picker is open.
MPAVSelectPlayers::MPAVSelectPlayers(Value selections, NPUIMultiPlayer& multiplayer, HVServer& targetServer,
                                     HVPlayer* targetPlayer)
    : MPAVSelectBase(std::move(selections), multiplayer, StringTable::text("MUSICSOURCE", "Music Source"),
                     NowPlayingViewController::formatted("You are about to change the Music Source to %@. Please "
                                                         "select any Players you want to switch to that server, too.",
                                                         targetServer.name())),
      targetServer_(targetServer.weak_from_this()),
      targetPlayerID_(targetPlayer ? targetPlayer->playerID() : std::string()) {
    // Servers without players are left out, as they would add a header with nothing to tick. The
    // shared pointers keep the listed servers alive as long as the picker.
    for (const auto& server : HVServer::registry())
        if (!HVPlayer::playersForServer(server.get()).empty()) servers_.push_back(server);
}

void MPAVSelectPlayers::viewDidLoad() {
    MPAVSelectBase::viewDidLoad();
    // A table in editing mode ignores row taps unless selection during editing is allowed, and the
    // ticks depend on those taps. Both settings are needed together.
    tableView().setEditing(true, false);
    tableView().setAllowsSelectionDuringEditing(true);
}

void MPAVSelectPlayers::viewWillAppear(bool animated) {
    MPAVSelectBase::viewWillAppear(animated);
    // The buttons must exist before checkToolbarItems runs, since it skips a missing one. They are
    // made anew at each appearance, so their enabled state has to be set again as well.
    makeToolbarItems();
    checkToolbarItems();
    if (NavigationController* navigation = navigationController()) navigation->setToolbarHidden(false, false);
}

void MPAVSelectPlayers::makeToolbarItems() {
    barSelect_ = std::make_shared<BarButtonItem>(DrawableImage::imageNamed("checkBar.png"), BarButtonItemStyle::Plain,
                                                 this, [this](BarButtonItem&) { doSelectAll(); });
    barSelect_->setAccessibilityLabel("Select all players");
    barUnselect_ = std::make_shared<BarButtonItem>(DrawableImage::imageNamed("unCheckBar.png"),
                                                   BarButtonItemStyle::Plain, this,
                                                   [this](BarButtonItem&) { doUnselectAll(); });
    barUnselect_->setAccessibilityLabel("Unselect all");
    setToolbarItems({barSelect_, BarButtonItem::space(BarButtonSystemItem::FixedSpace, 2), barUnselect_,
                     BarButtonItem::space(BarButtonSystemItem::FlexibleSpace)},
                    false);
}

HVPlayer* MPAVSelectPlayers::targetPlayer() const {
    return targetPlayerID_.empty() ? nullptr : HVPlayer::findPlayer(targetPlayerID_);
}

// Element 1 means two things in this class: in the table's own path it is the row number passed in
// here, in the path returned it is the row's kind. The row count and the lookups use the same
// server list and the same flag, and must go on doing so to agree on what a row is.
std::optional<IndexPath> MPAVSelectPlayers::rowPath(int row) const {
    return HVServer::indexPath4Row(row, &servers_, true);
}

HVPlayer* MPAVSelectPlayers::playerAtRow(int row) const {
    return HVServer::player4IndexPath(rowPath(row), servers_, true);
}

int MPAVSelectPlayers::numberOfRowsInSection(TableView&, int) { return HVServer::rowsInSelection(servers_, true); }

std::shared_ptr<TableViewCell> MPAVSelectPlayers::cellForRowAtIndexPath(TableView&, const IndexPath& path) {
    auto row = rowPath(path[1]);
    auto cell = cellForKind(playersCellIdentifier(row), row);
    // No settings from here.
    if (cell->accessoryView()) cell->accessoryView()->setHidden(true);
    return cell;
}

double MPAVSelectPlayers::heightForRowAtIndexPath(TableView&, const IndexPath& path) {
    return playersRowIsPlayer(rowPath(path[1])) ? 53 : kRowHeight;
}

bool MPAVSelectPlayers::canEditRowAtIndexPath(TableView&, const IndexPath& path) {
    return playersRowIsPlayer(rowPath(path[1]));
}

bool MPAVSelectPlayers::shouldIndentWhileEditingRowAtIndexPath(TableView&, const IndexPath& path) {
    return playersRowIsPlayer(rowPath(path[1]));
}

// Returning no path refuses the selection, so a tap on a server header never reaches
// didSelectRowAtIndexPath.
std::optional<IndexPath> MPAVSelectPlayers::willSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    if (!playersRowIsPlayer(rowPath(path[1]))) return std::nullopt;
    return path;
}

void MPAVSelectPlayers::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    table.deselectRowAtIndexPath(path, false);
    HVPlayer* player = playerAtRow(path[1]);
    if (!player) return;
    bool checked = setCheckedState(!isChecked(player->playerID()), player->playerID());
    // The table has no cell for a row that is scrolled out of view. The dictionary is already
    // updated by then, and only the picture is skipped.
    if (auto cell = table.cellForRowAtIndexPath(path))
        if (auto* check = dynamic_cast<ImageView*>(cell->viewWithTag(kCheckTag)))
            check->setImage(checked ? checkedImage() : unCheckedImage());
    checkToolbarItems();
}

HVPlayer* MPAVSelectPlayers::serverPlayer4IndexPath(const std::optional<IndexPath>& rowPath) const {
    return HVServer::player4IndexPath(rowPath, servers_, true);
}

HVServer* MPAVSelectPlayers::server4IndexPath(const std::optional<IndexPath>& rowPath) const {
    return HVServer::server4IndexPath(rowPath, servers_, true);
}

bool MPAVSelectPlayers::isChecked(const std::string& playerID) const {
    return selections_.isDictionary() && selections_[playerID].boolValue();
}

// Unticking stores false instead of removing the key, so readers must test the value. If the
// picker was handed something other than a dictionary, the first tick replaces it with a new one.
bool MPAVSelectPlayers::setCheckedState(bool checked, const std::string& playerID) {
    if (!selections_.isDictionary()) selections_ = Value::dictionary();
    selections_.setObject(Value::boolean(checked), Value(playerID));
    return checked;
}

void MPAVSelectPlayers::checkToolbarItems() {
    // The button is null until the view first appears.
    if (barUnselect_) barUnselect_->setEnabled(hasSelectedBoolEntry(selections_));
}

// The local shared pointer keeps the target server alive through the whole move. The tapped player
// is made current last, after the move has switched the current server.
void MPAVSelectPlayers::dismissDone() {
    if (auto target = targetServer_.lock()) {
        moveCheckedPlayersTo(*target);
        // Opened from the server's row, the picker names no player to make current.
        if (HVPlayer* tapped = targetPlayer()) HVPlayer::setCurrentPlayer(tapped);
    }
    dismissMe();
}

// Suppose A is the master of B and C, and only A and B are ticked. Both are dropped to the target,
// the pair (B, A) is noted, and B is queued to join A there, while C stays where it is. With only
// B ticked, B moves alone and no pair is noted. Players already on the target are passed over, so
// they are neither moved nor synchronised again.
void MPAVSelectPlayers::moveCheckedPlayersTo(HVServer& target) {
    std::vector<std::pair<std::string, std::string>> resynced;
    for (HVPlayer* player : checkedPlayers()) {
        if (player->server() == &target) continue;
        // A receiver waiting for set-up has no server to hand it over.
        if (!player->server()) {
            player->udapConnectTo(&target);
            continue;
        }
        // The group is read before dropTo takes the player off its present server. A master is not
        // paired with itself.
        HVSyncedPlaylist* group = player->syncedPlaylist();
        HVPlayer* master = group ? group->master() : nullptr;
        if (master && master != player && isChecked(master->playerID()))
            resynced.emplace_back(player->playerID(), master->playerID());
        player->dropTo(&target);
    }
    HVServer::setCurrentServer(&target);
    // The command works from ids, and the lambda owns its copy of the master's id, so it stays
    // valid after this list is destroyed.
    for (const auto& [playerID, masterID] : resynced)
        HVPlayer::addShowupCmd("syncPlayer:toPlayerID:", playerID, &kPlayersResyncTag,
                               [master = masterID](HVPlayer* player, HVSyncedPlaylist*) {
                                   HVPlayer::syncPlayer(player, master);
                               });
}

}  // namespace hv
