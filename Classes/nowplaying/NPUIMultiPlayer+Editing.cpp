// The players page's editing: check marks, the toolbar acting on the
// checked players, the pickers it hands them to, the unsynchronise
// confirmation, and the drags that join, leave or move players.

#include "Classes/nowplaying/NPUIMultiPlayer.h"

#include <algorithm>
#include <string_view>

#include "Classes/nowplaying/MPAVSelectPlayers.h"
#include "Classes/nowplaying/MPAVSelectPlaylist.h"
#include "Classes/nowplaying/MPAVSelectServer.h"
#include "Classes/nowplaying/NPUIMultiStateButton.h"
#include "Classes/nowplaying/NowPlayingViewController.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Foundation/DeferredRelease.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/ActionSheet.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

namespace {

// As long as kEditingToolbarAnimation, so the reload that setEditing schedules falls due when its
// animation has run.
constexpr double kEditingReloadDelay = 0.3;
constexpr double kEditingDropDelay = 0.5;
constexpr double kEditingToolbarAnimation = 0.3;

const char* const kSelectTop = "top";
const char* const kSelectBottom = "bottom";
const char* const kSelectAll = "all";

// What the checked players allow, walking them in the registry's order.
struct EditingToolbarState {
    bool any = false;
    bool sync = false;
    // One checked member of a group of two or more is enough; its partners need not be checked.
    bool unsync = false;
};

// Synchronising needs two checked players that are not yet one group: a
// player without a group counts on its own, the first with a group stands
// for its group, and a later one of another group settles it.
template <class IsChecked>
EditingToolbarState editingToolbarState(IsChecked isChecked) {
    EditingToolbarState state;
    int count = 0;
    // The group of the first checked player that has one. Later members of that group add nothing
    // to the count, so checking a whole group does not by itself allow synchronising.
    HVSyncedPlaylist* first = nullptr;
    for (HVPlayer* player : HVPlayer::allPlayers()) {
        if (!isChecked(player->playerID())) continue;
        state.any = true;
        HVSyncedPlaylist* group = player->syncedPlaylist();
        if (!state.sync) {
            if (!group) {
                ++count;
            } else if (!first) {
                ++count;
                first = group;
            } else if (group != first) {
                state.sync = true;
            }
            // One player without a group and one with a group give count 2 and a first group, in
            // either order. Players without groups can bring the count to 2 as well, but sync
            // stays false until a group is met.
            if (count >= 2 && first) state.sync = true;
        }
        if (group && group->playerCount() >= 2) state.unsync = true;
        // Nothing later in the walk can change the result once both are set; any was set before
        // either of them.
        if (state.sync && state.unsync) break;
    }
    return state;
}

// The select button steps top -> bottom -> all -> top, skipping a step
// that has nothing to select.
std::string editingSelectMode(std::string_view mode, bool hasCurrent, bool hasOthers) {
    // From here on at least one side has players, so each replacement below names a step that can
    // select something.
    if (!hasCurrent && !hasOthers) return kSelectTop;
    if (mode == kSelectTop && !hasCurrent) return kSelectBottom;
    if (mode == kSelectBottom && !hasOthers) return kSelectTop;
    if (mode == kSelectAll && !(hasCurrent && hasOthers)) return hasCurrent ? kSelectTop : kSelectBottom;
    return std::string(mode);
}

// Compares pointers only and never reads through the argument, so it can be asked about a server
// that may have been destroyed.
bool isServerListed(const HVServer* server) {
    const auto& servers = HVServer::registry();
    return std::any_of(servers.begin(), servers.end(), [&](const auto& listed) { return listed.get() == server; });
}

// Translates a table row of section 0 (groups) or 2 (servers) into the model's path: the block,
// the kind of row, then the entry in it. Section 1 has no such path; its callers use the table
// path itself.
std::optional<IndexPath> editingRowPath(int section, int row) {
    if (section == 0) return HVSyncedPlaylist::indexPath4Row(row);
    if (section == 2) return HVServer::indexPath4Row(row);
    return std::nullopt;
}

// The kind is a set of flags. A missing or short path gives -1, which has every bit set, so
// callers must rule out negative values before testing a flag.
int editingKind(const std::optional<IndexPath>& path) { return path && path->size() >= 2 ? (*path)[1] : -1; }

// What a table row stands for, to tell whether the model still shows it
// there: a player's id, a server's address, a group by its master, else
// the row's own path.
std::string editingRowIdentity(const IndexPath& tablePath) {
    // Read from the model, not from the table, which may already show a dragged row elsewhere.
    std::optional<IndexPath> rowPath = editingRowPath(tablePath[0], tablePath[1]);
    HVPlayer* player = tablePath[0] == 1   ? HVPlayer::unconPlayer4IndexPath(tablePath)
                       : tablePath[0] == 0 ? HVSyncedPlaylist::player4IndexPath(rowPath)
                                           : HVServer::player4IndexPath(rowPath);
    if (player) return player->playerID();
    if (HVServer* server = tablePath[0] == 2 ? HVServer::server4IndexPath(rowPath) : nullptr)
        return server->urlIdentity();
    if (HVPlayer* master = tablePath[0] == 0 && rowPath && !rowPath->empty()
                               ? HVSyncedPlaylist::player4IndexPath(IndexPath{(*rowPath)[0], HVSyncedPlaylist::kRowGroup})
                               : nullptr)
        return "group " + master->playerID();
    std::string identity;
    // The numbers are separated by spaces so that different paths cannot run together: {1, 12} and
    // {11, 2} would both read "112" without them.
    for (int index : rowPath.value_or(tablePath)) identity += std::to_string(index) + " ";
    return identity;
}

}  // namespace

// ---- editing mode ----

void NPUIMultiPlayer::setEditing(bool editing, bool animated) {
    MPBase::setEditing(editing, animated);
    // A call that changes nothing stops here, so marks made during editing survive a repeated
    // setEditing(true).
    if (!hasTableView() || tableView().isEditing() == editing) return;
    TableView& table = tableView();
    // Marks belong to one editing session: they are dropped on entering and on leaving, and the
    // toolbar is then brought in line with the empty selection.
    clearSelections();
    checkToolbarItems();
    NowPlayingViewController* panel = nowPlaying();
    Animator::animate(kEditingToolbarAnimation, [&] {
        if (NavigationController* navigation = navigationController()) navigation->setToolbarHidden(!editing, animated);
        if (panel) {
            panel->enableMainControls(!editing);
            if (BarButtonItem* button = panel->editButton())
                button->setStyle(editing ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered);
        }
        table.setEditing(editing, animated);
        // Set after the table has switched, because getEditLabel words the label by
        // tableIsEditing(). It returns a text in both states, so it can be dereferenced directly.
        editButtonItem()->setAccessibilityLabel(*getEditLabel());
        showEditingOnRows(table, editing);
    });
    editingCalls_.perform("reload", kEditingReloadDelay, [this] { reload(); });
}

void NPUIMultiPlayer::showEditingOnRows(TableView& table, bool editing) {
    // The paths are gathered during the walk and reloaded in one call after it, so the visible
    // cells do not change while they are being visited. Server player cells are adjusted in place
    // instead, which lets their indentation and check mark take part in the running animation.
    std::vector<IndexPath> playerRows;
    for (TableViewCell* cell : table.visibleCells()) {
        if (cell->reuseIdentifier() == kPlayerCell) {
            if (auto path = table.indexPathForCell(*cell)) playerRows.push_back(*path);
        } else if (cell->reuseIdentifier() == kServerPlayerCell) {
            cell->setIndentationLevel(editing ? 2 : 1);
            if (View* check = cell->viewWithTag(kCheckTag)) check->setAlpha(editing ? 1 : 0);
        }
    }
    if (!playerRows.empty()) table.reloadRowsAtIndexPaths(playerRows, TableViewRowAnimation::Fade);
}

// Party mode can take player management away, and the edit toggle goes with it.
bool NPUIMultiPlayer::answersToggleEdit() const { return !BVSPartyMode::blockPlayerManagement(); }

void NPUIMultiPlayer::doToggleEdit() { setEditing(!tableIsEditing(), true); }

std::optional<std::string> NPUIMultiPlayer::getEditLabel() const {
    return tableIsEditing() ? StringTable::text("DONE_EDITING", "Done Editing") : StringTable::text("EDIT", "Edit");
}

// ---- check marks ----

bool NPUIMultiPlayer::isChecked(const std::string& playerID) const {
    return selections_.objectForKey(playerID).boolValue();
}

bool NPUIMultiPlayer::setCheckedState(bool checked, const std::string& playerID) {
    // Unchecking stores false instead of removing the entry, so a key in selections_ does not mean
    // the player is checked: readers must test the value, as doUnsyncAll does. The new state is
    // returned for the caller to show.
    selections_.setObject(Value::boolean(checked), Value(playerID));
    return checked;
}

HVPlayer* NPUIMultiPlayer::checkablePlayer(const IndexPath& path) const {
    if (path.size() < 2) return nullptr;
    if (path[0] == 1) return HVPlayer::unconPlayer4IndexPath(path);
    std::optional<IndexPath> rowPath = editingRowPath(path[0], path[1]);
    // Only a path with a third element, the entry within its block, can name a single player. A
    // group's own row can resolve to the group's master, which must not become checkable through
    // it.
    if (!rowPath || rowPath->size() < 3) return nullptr;
    return path[0] == 0 ? HVSyncedPlaylist::player4IndexPath(rowPath) : HVServer::player4IndexPath(rowPath);
}

bool NPUIMultiPlayer::playerCellAtIndexPath(const IndexPath& path) const {
    if (path.size() < 2) return false;
    if (path[0] == 1) return HVPlayer::unconPlayer4IndexPath(path) != nullptr;
    std::optional<IndexPath> rowPath = editingRowPath(path[0], path[1]);
    // The test for a negative kind comes first because -1 would pass the flag test.
    return editingKind(rowPath) >= 0 && (editingKind(rowPath) & HVSyncedPlaylist::kRowMember);
}

bool NPUIMultiPlayer::canEditRowAtIndexPath(TableView&, const IndexPath& path) { return playerCellAtIndexPath(path); }

bool NPUIMultiPlayer::shouldIndentWhileEditingRowAtIndexPath(TableView&, const IndexPath& path) {
    return playerCellAtIndexPath(path);
}

bool NPUIMultiPlayer::canMoveRowAtIndexPath(TableView&, const IndexPath& path) { return playerCellAtIndexPath(path); }

TableViewCellEditingStyle NPUIMultiPlayer::editingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
    // Leaves out the table's own delete and insert controls; checking goes through
    // willSelectRowAtIndexPath and the cell's check image.
    return TableViewCellEditingStyle::None;
}

std::optional<IndexPath> NPUIMultiPlayer::willSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    // Outside editing a tap selects as usual. While editing the answer is always nullopt: the tap
    // toggles the player's mark, and the row's selected look is set by showCheckMark, not by the
    // table.
    if (!table.isEditing()) return path;
    HVPlayer* player = checkablePlayer(path);
    if (!player) return std::nullopt;
    bool checked = setCheckedState(!isChecked(player->playerID()), player->playerID());
    // A row scrolled out of sight has no cell; its mark is kept in selections_ all the same.
    if (TableViewCell* cell = table.cellForRowAtIndexPath(path)) showCheckMark(*cell, checked);
    checkToolbarItems();
    return std::nullopt;
}

void NPUIMultiPlayer::showCheckMark(TableViewCell& cell, bool checked) {
    // A cell without a check image still gets the selected look and the spoken trait below.
    if (auto* check = dynamic_cast<ImageView*>(cell.viewWithTag(kCheckTag))) {
        check->setImage(checked ? checkedImage() : unCheckedImage());
        check->setAccessibilityTraits(checked ? TraitSelected : TraitNone);
    }
    cell.setSelected(checked, false);
    cell.setAccessibilityTraits(checked ? TraitSelected : TraitNone);
}

// ---- the toolbar ----

void NPUIMultiPlayer::makeToolbarItems() {
    // Must exist before the addSelectMode calls, which add their states to it. checkToolbarItems
    // also takes it as the sign that the toolbar has been built, and then uses the other items
    // without testing them.
    barSelect_ = std::make_shared<NPUIMultiStateButton>(Rect{0, 0, 28, 28});
    addSelectMode(kSelectAll, "checkBarBoth.png", "Select all players", &NPUIMultiPlayer::doSelectAll);
    addSelectMode(kSelectTop, "checkBarTop.png", "Select all players on current server", &NPUIMultiPlayer::doSelectTop);
    addSelectMode(kSelectBottom, "checkBarBottom.png", "Select all players on other servers",
                  &NPUIMultiPlayer::doSelectBottom);
    barSelect_->setMode(Value(kSelectTop));
    barSelectItem_ = std::make_shared<BarButtonItem>(barSelect_);
    barUnselect_ = imageItem("unCheckBar.png", "Unselect all", &NPUIMultiPlayer::doUnselectAll);
    barSync_ = imageItem("linkedChain.png", StringTable::text("SYNCHRONIZE", "Synchronize"), &NPUIMultiPlayer::doSyncAll);
    barUnsync_ = imageItem("dissolvedChain.png", StringTable::text("UNSYNC", "Unsync"), &NPUIMultiPlayer::doUnsyncAll);
    barMove_ = imageItem("switch_source.png", "Move Players to different server", &NPUIMultiPlayer::doMoveAll);
    auto fixed = [](double width) { return BarButtonItem::space(BarButtonSystemItem::FixedSpace, width); };
    auto flexible = [] { return BarButtonItem::space(BarButtonSystemItem::FlexibleSpace); };
    setToolbarItems({barSelectItem_, fixed(2), barUnselect_, flexible(), barSync_, fixed(10), barUnsync_, fixed(10),
                     flexible(), barMove_},
                    false);
    checkToolbarItems();
}

void NPUIMultiPlayer::addSelectMode(const char* mode, const char* image, const char* label,
                                    void (NPUIMultiPlayer::*action)()) {
    // Each mode has its own action, so a press runs the step the button shows; the action then
    // moves the button on to the next step.
    barSelect_->addStateWithMode(Value(mode), this, [this, action](Control&) { (this->*action)(); },
                                 DrawableImage::imageNamed(image));
    barSelect_->setAccessibilityLabelForMode(label, Value(mode));
}

std::shared_ptr<BarButtonItem> NPUIMultiPlayer::imageItem(const char* image, const std::string& label,
                                                          void (NPUIMultiPlayer::*action)()) {
    auto item = std::make_shared<BarButtonItem>(DrawableImage::imageNamed(image), BarButtonItemStyle::Plain, this,
                                                [this, action](BarButtonItem&) { (this->*action)(); });
    item->setAccessibilityLabel(label);
    return item;
}

void NPUIMultiPlayer::checkToolbarItems() {
    // setEditing can ask for this before makeToolbarItems has run.
    if (!barSelect_) return;
    // Players elsewhere count only while the page shows the other servers.
    bool others = showServers_ && HVServer::rows() != 0;
    bool hasCurrent = !HVPlayer::playersForServer(HVServer::currentServer()).empty();
    EditingToolbarState state = editingToolbarState([this](const std::string& id) { return isChecked(id); });
    barMove_->setEnabled(state.any);
    barUnselect_->setEnabled(state.any);
    barSync_->setEnabled(state.sync);
    barUnsync_->setEnabled(state.unsync);
    barSelectItem_->setEnabled(hasCurrent || others);
    // The mode may name a step that has just lost its players, or that never had any. With players
    // on the current server only, doSelectTop moves the button on to "bottom", and this turns it
    // back to "top".
    barSelect_->setMode(Value(editingSelectMode(barSelect_->mode().str(), hasCurrent, others)));
}

void NPUIMultiPlayer::doSelectAll() {
    if (barSelect_) barSelect_->setMode(Value(kSelectTop));
    MPBase::doSelectAll();
}

void NPUIMultiPlayer::doSelectTop() {
    // The second argument is the step the button offers next, not the one being carried out.
    checkOnly([](const HVPlayer* player) { return player->server() == HVServer::currentServer(); }, kSelectBottom);
}

void NPUIMultiPlayer::doSelectBottom() {
    checkOnly([](const HVPlayer* player) { return player->server() != HVServer::currentServer(); }, kSelectAll);
}

void NPUIMultiPlayer::checkOnly(const std::function<bool(const HVPlayer*)>& wanted, const char* nextMode) {
    // The new choice replaces the old marks and does not add to them.
    clearSelections();
    for (HVPlayer* player : HVPlayer::allPlayers())
        if (wanted(player)) setCheckedState(true, player->playerID());
    if (hasTableView()) tableView().reloadData();
    if (barSelect_) barSelect_->setMode(Value(nextMode));
    // Comes last, since it reads the new marks and may correct the mode set just above.
    checkToolbarItems();
}

void NPUIMultiPlayer::doSyncAll() {
    // The picker takes the marks before doUnselectAll clears them; the other way round it would
    // start with nobody checked. doMoveAll keeps the same order.
    openPicker(std::make_shared<MPAVSelectPlaylist>(getAllSelections(), *this));
    doUnselectAll();
}

void NPUIMultiPlayer::doMoveAll() {
    _doMoveSelection(getAllSelections());
    doUnselectAll();
}

void NPUIMultiPlayer::_doMoveSelection(const Value& selections) {
    openPicker(std::make_shared<MPAVSelectServer>(selections, *this));
}

void NPUIMultiPlayer::selectUnconPlayerAtIndexPath(const IndexPath& tablePath) {
    HVPlayer* receiver = HVPlayer::unconPlayer4IndexPath(tablePath);
    // A tapped player goes to the server picker as a selection of one, the same form doMoveAll
    // passes for many. The page's own marks stay out of it.
    if (receiver) _doMoveSelection(Value::dictionary({{Value(receiver->playerID()), Value::boolean(true)}}));
}

// The players picker starts from the page's marks, else from the tapped
// player, else from the current player's group.
void NPUIMultiPlayer::doSelectServerAtIndexPath(const IndexPath& tablePath) {
    std::optional<IndexPath> rowPath = playerIndexForTableIndex(tablePath);
    HVServer* target = HVServer::server4IndexPath(rowPath);
    // Rows that belong to no server open nothing, and the page's marks are kept.
    if (!target) return;
    HVPlayer* tapped = HVServer::player4IndexPath(rowPath);
    Value selections = getAllSelections();
    // The current player's group stands in only when nothing is marked and no player was tapped. A
    // tapped player is handed to the picker separately, and marks are passed on as they are.
    if (!hasSelectedBoolEntry(selections) && !tapped) {
        selections = Value::dictionary();
        HVPlayer* current = HVPlayer::currentPlayer();
        if (HVSyncedPlaylist* group = current ? current->syncedPlaylist() : nullptr)
            for (HVPlayer* member : group->players()) selections.setObject(Value::boolean(true), Value(member->playerID()));
    }
    auto picker = std::make_shared<MPAVSelectPlayers>(selections, *this, *target, tapped);
    // The button belongs to the picker's own navigation item, so its action holds a plain pointer:
    // a shared one would make the picker keep itself alive.
    picker->navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(
        BarButtonSystemItem::Done, picker.get(), [picker = picker.get()](BarButtonItem&) { picker->dismissDone(); }));
    openPicker(picker);
    doUnselectAll();
}

void NPUIMultiPlayer::openPicker(const std::shared_ptr<MPAVSelectBase>& picker) {
    NavigationController* navigation = navigationController();
    // Without a navigation controller the picker is simply dropped.
    if (!navigation) return;
    // A tap outside the popover must not close it in the middle of a choice; the picker is left
    // through its buttons. Cancel takes the place of the usual back button and, like Done, holds
    // the picker by a plain pointer.
    picker->setModalInPopover(true);
    picker->navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(
        BarButtonSystemItem::Cancel, picker.get(), [picker = picker.get()](BarButtonItem&) { picker->dismissMe(); }));
    navigation->pushViewController(picker, true);
}

// ---- unsynchronising ----

void NPUIMultiPlayer::doUnsyncAll() {
    Value pending = getAllSelections();
    std::string message = "Do you want to unsync the following players?";
    for (const auto& [playerID, checked] : pending.entries()) {
        // Entries that were unchecked again are still present with the value false.
        if (!checked.boolValue()) continue;
        // A player that has gone is left out of the question, while the others are listed one to a
        // line.
        if (HVPlayer* player = HVPlayer::findPlayer(std::string(playerID.str()))) message += "\n" + player->name();
    }
    // The marks go now: the confirmation holds the players it asks about.
    doUnselectAll();
    confirm(message, [this, pending] { finalizeUnsyncAll(pending); });
}

void NPUIMultiPlayer::finalizeUnsyncAll(const Value& selections) {
    for (const auto& [playerID, checked] : selections.entries()) {
        if (!checked.boolValue()) continue;
        // Looked up again by id, because players may go or leave their group while the question is
        // open. The group is read afresh for each one, since an earlier pass may have changed it.
        HVPlayer* player = HVPlayer::findPlayer(std::string(playerID.str()));
        if (player && player->syncedPlaylist()) player->syncedPlaylist()->unSyncPlayer(player);
    }
    reload();
}

void NPUIMultiPlayer::confirm(const std::string& title, std::function<void()> action) {
    // A later question replaces the one still open.
    if (confirmation_) confirmation_->dismissWithClickedButtonIndex(confirmation_->cancelButtonIndex(), false);
    // Set after the open question has been dismissed, so that closing the old sheet cannot meet
    // the new action.
    setConfirmedAction(std::move(action));
    confirmation_ = std::make_shared<ActionSheet>(title, StringTable::text("CANCEL", "CANCEL"), "OK",
                                                  std::vector<std::string>());
    confirmation_->setClickedHandler(this, [this](ActionSheet& sheet, int index) {
        // The handler runs from within the sheet, so the last reference goes to the main loop for
        // release later; dropping it here could destroy the sheet while it is in use. Moving it
        // also empties confirmation_, so a following question finds none open. A click from an
        // earlier sheet leaves the current one alone.
        if (&sheet == confirmation_.get()) DeferredRelease::onMainLoop().keep(std::move(confirmation_));
        actionSheetClickedButtonAtIndex(sheet, index);
    });
    confirmation_->showInView(view(), true);
}

// ---- dragging ----

IndexPath NPUIMultiPlayer::targetIndexPathForMoveFromRowAtIndexPath(TableView& table, const IndexPath& from,
                                                                    const IndexPath& proposed) {
    // A row from another section cannot be dropped into section 1. From the servers it is sent to
    // their first row, from the groups to their last: with five group rows that is {0, 4}, and
    // with none the row is held at 0.
    if (proposed[0] != 1 || from[0] == 1) return proposed;
    if (from[0] == 2) return IndexPath{2, 0};
    return IndexPath{0, std::max(0, table.numberOfRowsInSection(0) - 1)};
}

void NPUIMultiPlayer::moveRowAtIndexPath(TableView&, const IndexPath& from, const IndexPath& to) {
    // Counted before the delay starts: until the drop is settled the table shows the moved row
    // while the model still has the old order, and holdsReloads keeps reloads from coming between.
    ++pendingDrops_;
    // Both are taken before the wait: who is dragged, and what the model has at the place of the
    // drop.
    std::string dragged = editingRowIdentity(from), target = editingRowIdentity(to);
    editingCalls_.perform("doMoveRow", kEditingDropDelay, [this, from, to, dragged, target] {
        // Lowered before the move is carried out, so this drop no longer holds back reloads that
        // the move itself brings about.
        --pendingDrops_;
        // A player that went, or rows the model moved meanwhile, make the
        // drop mean something else: nothing is sent, and the rows follow
        // the model again.
        if (editingRowIdentity(from) == dragged && editingRowIdentity(to) == target)
            doMoveRow(from, to);
        else
            reloadHeld_ = true;
        // With another drop still waiting, the flag stays set and the last one reloads. The
        // exchange clears it, so several held requests end in one reload.
        if (pendingDrops_ == 0 && std::exchange(reloadHeld_, false)) reload();
    });
}

// More than a question: a caller told true must skip its reload, and the request is noted here to
// be made good once the drops are settled.
bool NPUIMultiPlayer::holdsReloads() {
    if (pendingDrops_ == 0) return false;
    reloadHeld_ = true;
    return true;
}

void NPUIMultiPlayer::doMoveRow(const IndexPath& from, const IndexPath& to) {
    if (!hasTableView() || from == to) return;
    TableView& table = tableView();
    // Both paths are looked up in the model, which still has the order from before the drop.
    std::optional<IndexPath> source = editingRowPath(from[0], from[1]);
    std::optional<IndexPath> destination = editingRowPath(to[0], to[1]);
    // Only this case changes the model's groups directly and keeps the dropped row where it is.
    if (from[0] == 0 && to[0] == 0) return doSyncPlayer(table, source, destination, from, to);
    // Every other drop puts the rows back: they change when the model
    // reports the move.
    HVPlayer* player = from[0] == 1 ? HVPlayer::unconPlayer4IndexPath(from)
                       : from[0] == 0 ? HVSyncedPlaylist::player4IndexPath(source)
                                      : HVServer::player4IndexPath(source);
    if (to[0] == 2) {
        // The server is worked out first and the row put back before prepareMove, which may leave
        // a question open for as long as the user likes.
        HVServer* server = dropServer(from, to, destination);
        undoTableMove(table, from, to, [] {});
        return prepareMove(player, server, from[0] == 1);
    }
    if (to[0] == 1) return undoTableMove(table, from, to, [] {});
    // Only drops from sections 1 and 2 into the groups are left here. The row under the drop
    // decides which group is joined; a row below kRowMember names none, and the group is then
    // null.
    HVPlayer* target = editingKind(destination) >= HVSyncedPlaylist::kRowMember
                           ? HVSyncedPlaylist::player4IndexPath(destination)
                           : nullptr;
    HVSyncedPlaylist* group = target ? target->syncedPlaylist() : nullptr;
    // The command is sent inside the table update. A player from section 1 goes by udapGrab, one
    // from another server by grab.
    undoTableMove(table, from, to, [&] {
        if (!player) return;
        if (from[0] == 1)
            player->udapGrab(group);
        else
            player->grab(group);
    });
}

// The server whose block holds the row above the drop; dragged within the
// other servers' rows downwards, the server of the row it lands on.
HVServer* NPUIMultiPlayer::dropServer(const IndexPath& from, const IndexPath& to,
                                      const std::optional<IndexPath>& destination) {
    int row = to[1];
    // Going down within section 2, the dragged row leaves a gap that closes: from 2 to 5, the
    // model's row 5 slides to 4 and lies just above the drop, so row 5 itself is asked. Going up
    // from 5 to 2, or coming from another section to 2, the row above is still row 1.
    bool rowAbove = from[0] != 2 || (row < from[1] && row != 0);
    if (!rowAbove) return HVServer::server4IndexPath(destination);
    // A drop from another section above the first row has no row above it; prepareMove does
    // nothing with the null.
    return row == 0 ? nullptr : HVServer::server4IndexPath(HVServer::indexPath4Row(row - 1));
}

void NPUIMultiPlayer::undoTableMove(TableView& table, const IndexPath& from, const IndexPath& to,
                                    const std::function<void()>& command) {
    // The table already shows the row at its new place while the model does not, so one batch
    // removes it there and inserts it where it came from. The row counts then agree with the
    // unchanged model again.
    table.beginUpdates();
    table.deleteRowsAtIndexPaths({to}, TableViewRowAnimation::Fade);
    table.insertRowsAtIndexPaths({from}, TableViewRowAnimation::Fade);
    command();
    table.endUpdates();
}

// Within the groups the model changes at once, so the rows follow it in the
// same update: a group that loses its only player goes (or moves whole), a
// player that leaves a group brings a new group's first two rows.
void NPUIMultiPlayer::doSyncPlayer(TableView& table, const std::optional<IndexPath>& source,
                                   const std::optional<IndexPath>& destination, const IndexPath& from,
                                   const IndexPath& to) {
    HVPlayer* player = HVSyncedPlaylist::player4IndexPath(source);
    HVSyncedPlaylist* group = player ? player->syncedPlaylist() : nullptr;
    // Without a group to leave, or a row to land on, there is nothing to change in the model.
    if (!group || editingKind(destination) < 0) return undoTableMove(table, from, to, [] {});
    constexpr int kLastMember = HVSyncedPlaylist::kRowMember | HVSyncedPlaylist::kRowLast;
    int s = from[1];
    int d = to[1];
    int block = (*destination)[0];
    int kind = (*destination)[1];
    bool up = s > d;
    // Where the player's own new group goes among the blocks; empty means joining the target's
    // group. For block 2, dropping up onto its kRowGroup or kRowLeading row gives 2, and dropping
    // down onto its last member gives 3. Dropping down onto its kRowLast or kRowLeading row gives
    // 1, never less than 0.
    std::optional<int> newPlace;
    if (up && (kind == HVSyncedPlaylist::kRowGroup || kind == HVSyncedPlaylist::kRowLeading))
        newPlace = block;
    else if (!up && kind == kLastMember)
        newPlace = block + 1;
    else if (!up && (kind == HVSyncedPlaylist::kRowLast || kind == HVSyncedPlaylist::kRowLeading))
        newPlace = std::max(block - 1, 0);
    HVPlayer* target = HVSyncedPlaylist::player4IndexPath(destination);
    HVSyncedPlaylist* targetGroup = target ? target->syncedPlaylist() : nullptr;
    // Joining the group it is already in would have the master sync the
    // player (or itself) again: the rows go back instead.
    if (!newPlace && (!targetGroup || targetGroup == group)) return undoTableMove(table, from, to, [] {});
    std::vector<IndexPath> deleted;
    if (group->playerCount() == 1) {
        if (!up) {
            s -= 2;
            // On a downward drag the removed pair lies above the drop, and insertions are counted
            // in the rows that remain: a landing row of 8 becomes 6.
            d -= 2;
        }
        deleted = {{0, s}, {0, s + 1}};
    }
    std::vector<IndexPath> inserted;
    if (newPlace) {
        bool gapOfTwo = up ? kind == HVSyncedPlaylist::kRowGroup : kind != kLastMember;
        // The new group's two rows go around the dropped row or both before it. With d at 6,
        // dropping up onto a kRowGroup row inserts 6 and 8 with the player at 7 between them; onto
        // a kRowLeading row it inserts 6 and 7, and the player ends at 8.
        inserted = {{0, d}, {0, gapOfTwo ? d + 2 : d + 1}};
    }
    // The model changes between beginUpdates and endUpdates, together with the rows. Where there
    // is no newPlace, the return above has made sure that targetGroup exists and is another group.
    table.beginUpdates();
    if (newPlace)
        group->unSyncPlayer(player, *newPlace);
    else
        targetGroup->addSyncedPlayer(player);
    table.deleteRowsAtIndexPaths(deleted, TableViewRowAnimation::Top);
    table.insertRowsAtIndexPaths(inserted, TableViewRowAnimation::Top);
    table.endUpdates();
    // Rows that only moved keep their cells and with them the look of their former place, so the
    // visible player and empty cells are configured again for their present paths.
    for (TableViewCell* cell : table.visibleCells()) {
        if (cell->reuseIdentifier() != kPlayerCell && cell->reuseIdentifier() != kEmptyCell) continue;
        if (auto path = table.indexPathForCell(*cell)) configureCell(*cell, *path);
    }
}

void NPUIMultiPlayer::prepareMove(HVPlayer* player, HVServer* server, bool useUdap) {
    if (!player || !server) return;
    // The move may run long after this call, once a question is answered. The player is therefore
    // kept by id and found again, and the server pointer is used only after isServerListed has met
    // it in the registry.
    std::function<void()> move = [playerID = player->playerID(), server, useUdap] {
        HVPlayer* moved = HVPlayer::findPlayer(playerID);
        if (!moved || !isServerListed(server)) return;
        if (useUdap)
            moved->udapConnectTo(server);
        else
            moved->dropTo(server);
    };
    HVNotificationStream* stream = server->notificationStream();
    // A server whose notification stream is connected gets the player at once; for any other the
    // user is asked first.
    if (stream && stream->isConnected()) return move();
    std::string format =
        "Do you want to connect the player \"%@\" to %@?\nIf you don't have access to %@ you may not be able to pull "
        "it back.\nNote: It may take up to a few minutes until your player disappears.";
    // Each call fills one "%@", working outwards from the innermost: the player's name, then the
    // server's name twice.
    std::string title = NowPlayingViewController::formatted(
        NowPlayingViewController::formatted(NowPlayingViewController::formatted(format, player->name()), server->name()),
        server->name());
    confirm(title, std::move(move));
}

}  // namespace hv
