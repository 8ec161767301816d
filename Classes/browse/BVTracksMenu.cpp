/*
 * Runs a menu screen of tracks that keeps the item it was opened from and can put a first section
 * for that item above the tracks. beginTracksMenu stores the parent item, command and window
 * fields, then makes the list from that command. A tap on the first row sends the parent's action
 * for the chosen mode; a tap on a track goes to playFromTrack, to the ordinary item play, or back
 * to BVMenu. parentAction serves both whole-list paths, and their request ids above zero go to
 * makeNextWindowCmd with the item and action behind them.
 */
#include "BVTracksMenu.h"

#include "Classes/cells/MenuCellRegistry.h"
#include "Classes/cells/SBSpecialCell.h"
#include "Classes/library/HVTracksMenu.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/tablescreen/BVTableView.h"
#include "PlayModeHelp.h"

namespace hv {

namespace {

// The type is tested first, so a nil, number or dictionary simply compares as different.
bool BVTracksMenuIsText(const Value& value, const char* text) { return value.isString() && value.string() == text; }

PlayModeHelp& tracksMenuPlayModeHelp() {
    static PlayModeHelp help;
    return help;
}

}  // namespace

void BVTracksMenu::beginTracksMenu(const std::string& title, const Value& command, const Value& windowFields,
                                   const Value& parentItem) {
    // hasSpecialRow is virtual, so this has to run after construction, as initWithTitle does it,
    // for a subclass's answer to count. The command must be set before makeTracksList, which reads
    // it through cmd().
    beginScreen(title, kUnsorted);
    parentItem_ = parentItem;
    setOffsetItem(hasSpecialRow());
    setIsModal(false);
    setCmd(command);
    setWindowFields(windowFields);
    makeTracksList();
}

void BVTracksMenu::makeTracksList() {
    setList(HVMenu::initWithCommand<HVTracksMenu>(cmd(), "", kUnsorted, this, listAction(), kCapacity));
}

void BVTracksMenu::viewWillAppear(bool animated) {
    // A server change drops the list; BVMenu would make a plain menu of it.
    if (!list()) makeTracksList();
    BVMenu::viewWillAppear(animated);
}

// ---- play-mode tutorial, decided once per run

bool BVTracksMenu::didShowSplashHelp(bool force) { return tracksMenuPlayModeHelp().didShow(force); }

void BVTracksMenu::showSplashHelp() { tracksMenuPlayModeHelp().show(); }

void BVTracksMenu::resetClassStateForTesting() { tracksMenuPlayModeHelp().forget(); }

void BVTracksMenu::createRightBarButton() { makePlayModeButton(kModeControlWidth); }

void BVTracksMenu::addPlayModes() { addPlayModeSegments({"load", "add", "insert"}); }

// The play-all row names the mode ("Play all", "Add All"): it follows the control.
void BVTracksMenu::togglePlayMode(Control& control) {
    BVMenu::togglePlayMode(control);
    IndexPath first{0, 0};
    auto* special = hasTableView() ? dynamic_cast<SBSpecialCell*>(tableView().cellForRowAtIndexPath(first)) : nullptr;
    // Without the special section, row 0 of section 0 is an ordinary track, which the mode does
    // not change.
    if (!special || !offsetItem()) return;
    auto self = std::dynamic_pointer_cast<MenuCellScreen>(shared_from_this());
    special->drawItem(parentItem_, std::static_pointer_cast<HVMenu>(sharedList()), self);
}

// With no playable tracks the row goes but its section stays, because numberOfSectionsInTableView
// looks at offsetItem alone. The tracks' section numbers therefore do not shift.
int BVTracksMenu::numberOfRowsInSpecialSection() {
    HVMenu* menu = menuList();
    return menu && menu->playableTracks() > 0 ? 1 : 0;
}

int BVTracksMenu::numberOfSectionsInTableView(TableView&) {
    // Three indexes plus the special section give 4; no list and no special section give 0, which
    // is raised to 1.
    int sections = list() ? int(list()->indexes().size()) : 0;
    return std::max(1, sections + (offsetItem() ? 1 : 0));
}

std::string BVTracksMenu::findCellIdentifierForIndexPath(const IndexPath& path) {
    return isSpecialRow(path) ? SBSpecialCell::cellIdentifier() : BVMenu::findCellIdentifierForIndexPath(path);
}

void BVTracksMenu::configureCell(TableViewCell& cell, const IndexPath& path) {
    auto* menuCell = dynamic_cast<SBCellBase*>(&cell);
    HVMenu* menu = menuList();
    // The tag is the track's row counted by the menu, or -1 without a menu. It is set before the
    // cell type is checked, so cells of other kinds carry it too.
    if (!isSpecialRow(path)) cell.setTag(menu ? menu->rowForIndexPath(path, true) : -1);
    if (!menuCell) return;
    auto self = std::dynamic_pointer_cast<MenuCellScreen>(shared_from_this());
    menuCell->drawItem(isSpecialRow(path) ? parentItem_ : itemAt(path),
                       std::static_pointer_cast<HVMenu>(sharedList()), self);
}

double BVTracksMenu::heightForRowAtIndexPath(TableView& table, const IndexPath& path) {
    if (!isSpecialRow(path)) return BVMenu::heightForRowAtIndexPath(table, path);
    return MenuCellRegistry::cellHeightForItem(SBSpecialCell::cellIdentifier(), parentItem_, menuList(), *this);
}

void BVTracksMenu::specialItemContextMenu(const IndexPath& path) {
    if (currentPlayer()) createContextMenu(parentItem_, path, false);
}

// Looks up the mode's action name among the parent item's "actions". Anything but a dictionary
// comes back as nil, so callers need only test the result for truth.
Value BVTracksMenu::parentAction(const std::string& mode) {
    Value name = jiveMode4PlayMode(mode);
    if (!parentItem_.isDictionary() || !name.isString()) return Value();
    Value action = parentItem_["actions"][name.string()];
    return action.isDictionary() ? action : Value();
}

void BVTracksMenu::specialItemActionForIndexPath(const IndexPath&) {
    HVPlayer* player = currentPlayer();
    std::string mode = playMode().stringValue();
    Value action = parentAction(mode);
    if (!player || !action) return;
    if (mode == "insert") action.setObject("playNext", "nextWindow");
    int requestId = 0;
    // Shuffle is switched on in the same sequence ahead of the play command. The last id of the
    // results is the one followed; without results there is no window to go on to.
    if (mode == "load" && player->playothertracks() && usePlayShuffled()) {
        player->beginCommandSequence();
        player->setShuffleMode(1, Value(), true);
        player->executeJiveCommand(action);
        auto results = player->commitCommandSequence();
        if (!results || results->empty()) return;
        requestId = results->back();
    } else {
        requestId = player->requestCMD(
            action, this,
            HVResultSelector("cmdCompleted", [this](const Value& reply, HVPlayer*) { cmdCompleted(reply); },
                             lifeOf(this)),
            HVErrorSelector("cmdError", [this](const std::string&, HVJSONRPCRequest*) { cmdError(Value()); },
                            lifeOf(this)));
    }
    if (requestId > 0) makeNextWindowCmd(requestId, parentItem_, action);
}

void BVTracksMenu::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    if (isSpecialRow(path)) {
        table.deselectRowAtIndexPath(path, true);
        return specialItemActionForIndexPath(path);
    }
    Value entry = itemAt(path);
    // Entries without a playlistIndex are not treated as tracks of the list and keep the plain
    // menu behaviour.
    if (!entry["playlistIndex"]) return BVMenu::didSelectRowAtIndexPath(table, path);
    table.deselectRowAtIndexPath(path, true);
    std::string mode = playMode().stringValue();
    HVPlayer* player = currentPlayer();
    // The same condition that makes the first row play shuffled makes a tap play the whole list
    // from this track. In other cases the one item is sent with the mode's action name, or an
    // empty name when the mode has none.
    if (mode == "load" && player && player->playothertracks() && usePlayShuffled()) return playFromTrack(path, entry);
    Value name = jiveMode4PlayMode(mode);
    itemPlayWithIndexPath(path, name.isString() ? name.string() : std::string());
}

// The whole list from the tapped track: the parent's "play" and a jump to
// the track, or the track's own action where the server's menus give one.
// A parent without "play" would leave the old playlist playing at the
// jump's index: the track then plays as an item of its own.
void BVTracksMenu::playFromTrack(const IndexPath& path, const Value& entry) {
    // The player is used without a check, so the caller must have made sure there is one, as
    // didSelectRowAtIndexPath does.
    HVPlayer* player = currentPlayer();
    int position = entry["playlistIndex"].intValue();
    // Turns the one-based playlistIndex into the zero-based index for the jump: 5 becomes 4, while
    // 1, 0 and negative values become 0.
    int index = position >= 2 ? position - 1 : 0;
    player->beginCommandSequence(
        this,
        HVResultSelector("cmdCompleted", [this](const Value& reply, HVPlayer*) { cmdCompleted(reply); }, lifeOf(this)),
        HVErrorSelector("cmdError", [this](const std::string&, HVJSONRPCRequest*) { cmdError(Value()); },
                        lifeOf(this)),
        true);
    // Shuffle goes off before the list is loaded; in a shuffled list the index would not lead to
    // the tapped track.
    player->setShuffleMode(0, Value(), true);
    Value name = findPlayAction(entry);
    HVServer* server = HVServer::currentServer();
    Value parentPlay = parentAction("load");
    Value action;
    Value owner = entry;
    // The track's own action wins only where the server can do context menus and findPlayAction
    // named something other than "parent". Next comes the parent's "load" action, then the track's
    // "play".
    if (server && server->canContextMenu() && name.isString() && name.string() != "parent") {
        action = findAction(name.string(), entry, path);
    } else if (parentPlay) {
        action = parentPlay;
        owner = parentItem_;
    } else {
        action = findAction("play", entry, path);
    }
    if (action) player->executeJiveCommand(action);
    // The jump is queued after the play command, since the index counts in the list which that
    // command loads. It is left out when the track's own action was used.
    if (owner == parentItem_ && action) player->gotoTrack(index);
    // The commit happens even without an action, so the sequence begun above is closed and the
    // shuffle command is not left waiting.
    auto results = player->commitCommandSequence();
    if (action && results && !results->empty() && results->back() >= 1)
        makeNextWindowCmd(results->back(), owner, action);
}

// A name other than "go" from findDoGoAction is returned at once. A "go" stays "go" if the item's
// go action plays, or if its nextWindow is "nowPlaying"; otherwise it becomes "parent". With no
// name, "parent" is returned only when the item or the menu's base fields hold a "play" action.
Value BVTracksMenu::findPlayAction(const Value& item) const {
    Value name = findDoGoAction(item);
    if (name && !BVTracksMenuIsText(name, "go")) return name;
    HVMenu* menu = menuList();
    Value base = menu ? menu->baseFields() : Value();
    if (!item["actions"] && !base["actions"]) return Value();
    if (BVTracksMenuIsText(item["nextWindow"], "nowPlaying")) return name;
    if (name) return Value(goActionPlays(item) ? "go" : "parent");
    return item["actions"]["play"] || base["actions"]["play"] ? Value("parent") : Value();
}

}  // namespace hv
