// The list template's play modes, play actions, context menus and ways back.

#include <algorithm>

#include "BVBase.h"
#include "BVTableView.h"
#include "ContextMenuScreens.h"
#include "MPRootIpad.h"
#include "NPUISegmentedControl.h"
#include "NowPlayingScreen.h"
#include "SharedScreens.h"
#include "UIViewControllerHovra.h"
#include "Classes/library/HVBaseList.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

namespace {

// Sort orders in which the special row may play shuffled. specialItemActionForIndexPath and
// specialItemTrackText both test against them through sortsAllTracks.
constexpr int kAllTracksSorts[] = {64, 0x200000};
constexpr double kMenuAnchorWidth = 200;
// The two delays run one after the other: the row is deselected 0.3 s after the tap and its
// backgrounds come back 0.5 s later, 0.8 s in all.
constexpr TimeInterval kDeselectDelay = 0.3;
constexpr TimeInterval kCleanupDelay = 0.5;

// Ties the id key found in an item to the type name given to context menus and to the token and
// text that StringTable turns into the menu's title.
struct ItemKind {
    const char* key;
    const char* type;
    const char* token;
    const char* text;
};

// In the order they are tested.
const ItemKind kItemKinds[] = {
    {"track_id", "track", "SONG_INFO", "Song Info"},    {"album_id", "album", "ALBUM_INFO", "Album Info"},
    {"artist_id", "artist", "ARTIST_INFO", "Artist Info"}, {"genre_id", "genre", "GENRE_INFO", "Genre Info"},
    {"year", "year", "YEAR_INFO", "Year Info"},          {"playlist_id", "playlist", "PLAYLIST_INFO", "Playlist Info"},
};

// The first key with a value that is not null wins, so an item holding both track_id and album_id
// counts as a track. The result points into the static table, or is null when no key matches.
const ItemKind* kindOf(const Value& item) {
    for (const ItemKind& kind : kItemKinds) {
        Value value = item.objectForKey(kind.key);
        if (value && !value.isNull()) return &kind;
    }
    return nullptr;
}

bool sortsAllTracks(int sort) { return std::find(std::begin(kAllTracksSorts), std::end(kAllTracksSorts), sort) != std::end(kAllTracksSorts); }

HVServer* currentServer() { return HVServer::currentServer(); }

}  // namespace

HVPlayer* BVBase::currentPlayer() { return HVPlayer::currentPlayer(); }

// ---- elements and items

Value BVBase::itemOfElement(const std::string& element) {
    // Splits at the first colon, so "album_id:12" becomes a dictionary with album_id set to "12",
    // and later colons stay in the value. Text without a colon gives an empty Value, which callers
    // take as no item.
    size_t colon = element.find(':');
    if (colon == std::string::npos) return Value();
    return Value::dictionary({{element.substr(0, colon), element.substr(colon + 1)}});
}

// An empty item stands for the list's own criterion_. A playlist has a type only while the current
// server can do context menus; otherwise it comes back untyped, and createContextMenu then takes
// its generated menu.
Value BVBase::itemType(const Value& item) const {
    const Value& of = item ? item : criterion_;
    const ItemKind* kind = of ? kindOf(of) : nullptr;
    if (!kind) return Value();
    if (std::string_view(kind->key) == "playlist_id" && !(currentServer() && currentServer()->canContextMenu()))
        return Value();
    return Value(kind->type);
}

// Follows the same fallback and key order as itemType but does not ask the server, so a playlist
// keeps its title even when it has no type.
Value BVBase::levelTitle(const Value& item) const {
    const Value& of = item ? item : criterion_;
    const ItemKind* kind = of ? kindOf(of) : nullptr;
    return kind ? Value(StringTable::text(kind->token, kind->text)) : Value();
}

// ---- play modes

NPUISegmentedControl& BVBase::makePlayModeButton(double width) {
    // The button has to be stored before addPlayModes is called, because addPlayModeSegments does
    // nothing while playModeButton_ is empty.
    playModeButton_ = std::make_shared<NPUISegmentedControl>(Rect{0, 0, width, 30});
    playModeButton_->setSegmentedControlStyle(SegmentedControlStyle::Bar);
    navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(playModeButton_));
    addPlayModes();
    return *playModeButton_;
}

// Segments come in the order of the table below, whatever the order of the modes asked for, and a
// mode that is not in the table is passed over. While party mode blocks playing, "load" is left
// out as well.
void BVBase::addPlayModeSegments(const std::vector<std::string>& modes) {
    struct PlayModeSegment {
        const char* mode;
        const char* image;
        const char* token;
        const char* text;
    };
    static const PlayModeSegment kSegments[] = {{"load", "barplay.png", "PLAY", "Play"},
                                                {"add", "barplus.png", "ADD_TO_END", "Add to End"},
                                                {"insert", "barplaynext.png", "PLAY_NEXT", "Play next"}};
    if (!playModeButton_) return;
    std::string labelFormat = StringTable::text("%@. Mode", "%@. Mode");
    for (const PlayModeSegment& segment : kSegments) {
        if (std::find(modes.begin(), modes.end(), segment.mode) == modes.end()) continue;
        if (std::string_view(segment.mode) == "load" && BVSPartyMode::blockPlay()) continue;
        playModeButton_->addStateWithMode(Value(segment.mode), this, [this](Control& control) { togglePlayMode(control); },
                                          DrawableImage::imageNamed(segment.image));
        std::string label = labelFormat;
        // Puts the mode's name where the format has "%@", so "%@. Mode" with "Play" reads "Play.
        // Mode". Every translation of the format has to keep that mark.
        label.replace(label.find("%@"), 2, StringTable::text(segment.token, segment.text));
        playModeButton_->setAccessibilityLabelForMode(label, Value(segment.mode));
    }
    // Starts on "load", or on "add" when no load segment was made, as under party mode.
    playModeButton_->setMode(Value(playModeButton_->findState(Value("load")) ? "load" : "add"));
}

void BVBase::addSpecialRowPlayModes() {
    if (!offsetItem()) return;
    addPlayModeSegments({"load", "add", "insert"});
    Value stored = AppState::get(playmodeKey());
    // A stored mode is taken up only if it has a segment now. A stored "load" under party mode
    // therefore leaves the default "add" in place.
    if (stored && playModeButton_->findState(stored)) playModeButton_->setMode(stored);
}

void BVBase::reconfigureSpecialRow() {
    if (!offsetItem() || !hasTableView()) return;
    // Works on the cell the table has for the row at this moment; without one there is nothing to
    // update, and the row is configured when its cell is next asked for.
    if (TableViewCell* cell = tableView().cellForRowAtIndexPath(IndexPath{0, 0})) configureSpecialCell(*cell, IndexPath{0, 0});
}

void BVBase::togglePlayMode(Control& control) {
    // Stored under playmodeKey(), from where addSpecialRowPlayModes and viewWillAppear read it
    // back.
    if (auto* modes = dynamic_cast<NPUISegmentedControl*>(&control)) AppState::add(modes->mode(), playmodeKey());
}

Value BVBase::playMode() const { return playModeButton_ ? playModeButton_->mode() : Value(); }

// ---- play actions

// Play next on a group that is on goes to the player the controls act on.
HVPlayer* BVBase::playNextPlayer() const {
    HVPlayer* player = currentPlayer();
    if (!player) return nullptr;
    HVSyncedPlaylist* group = player->syncedPlaylist();
    SharedScreens* shared = SharedScreens::installed();
    auto* nowPlaying = shared ? dynamic_cast<NowPlayingScreen*>(shared->NPviewController()) : nullptr;
    // The group's main player is taken only if the group is switched on and the shared screen
    // really is a NowPlayingScreen that names one. In all other cases the current player is used.
    if (group && group->power() != SwitchOff && nowPlaying && nowPlaying->mainPlayer()) return nowPlaying->mainPlayer();
    return player;
}

// Call this after the playlist command has been given, since the jump or skip below counts on the
// inserted track being on its way. It starts a player that is not playing when the mode is
// "insert" and playNext is set, then decides whether to open Now Playing.
void BVBase::switchOnPlay(bool force) {
    std::string mode = playMode().stringValue();
    bool started = false;
    if (mode == "insert" && AppState::get("playNext").boolValue()) {
        HVPlayer* player = playNextPlayer();
        if (player && player->mode() != "play") {
            // The inserted track follows the current one, or is the only one.
            if (player->playlist_tracks() == 0) {
                player->gotoTrack(0);
            } else {
                player->doSkip(true);
            }
            started = true;
        }
    }
    // Without force, "add" ends here, and so does an "insert" that started nothing, for instance
    // because the player was already playing. "load" goes on to the autoNowPlaying setting.
    if (!started && !force && mode != "load") return;
    if (AppState::get("autoNowPlaying").boolValue()) showNowPlaying();
}

void BVBase::showNowPlaying() {
    SharedScreens* shared = SharedScreens::installed();
    if (auto* nowPlaying = shared ? dynamic_cast<NowPlayingScreen*>(shared->NPviewController()) : nullptr)
        nowPlaying->presentScreenSaver();
}

// Without a criterion nothing is sent: a shuffle alone would only change
// how the old playlist plays.
void BVBase::specialItemActionForIndexPath(const IndexPath&) {
    HVPlayer* player = currentPlayer();
    Value criterion = specialItemCriterion();
    if (!player || !criterion.isDictionary()) return;
    std::string mode = playMode().stringValue();
    // Other sort orders need a single playlist command, so no command sequence is opened for them.
    if (!sortsAllTracks(sortOrder_)) {
        player->playlistControl(mode, criterion);
        switchOnPlay();
        return;
    }
    // Each way out below has to commit this sequence, the early return for shuffled play included.
    player->beginCommandSequence();
    if (mode == "load" && player->playothertracks() && usePlayShuffled()) {
        // Shuffle is set ahead of the load and within the same sequence, so the two commands go
        // together and in this order.
        player->setShuffleMode(1, Value(), true);
        player->playlistLoadWithCriterion(criterion, 0);
        player->commitCommandSequence();
        switchOnPlay(true);
        return;
    }
    player->playlistControl(mode, criterion);
    // Runs before the commit, so that a jump or skip it sends to this same player after an insert
    // belongs to the sequence too.
    switchOnPlay();
    player->commitCommandSequence();
}

// Tests the same conditions as specialItemActionForIndexPath, so that the row's text tells what a
// tap will do. A change to the conditions there has to be made here as well.
std::string BVBase::specialItemTrackText(bool play) const {
    if (!play) return StringTable::text("JIVE_ADD_ALL", "Add All");
    HVPlayer* player = currentPlayer();
    if (sortsAllTracks(sortOrder_) && player && player->playothertracks() && usePlayShuffled())
        return StringTable::text("PLAYING_RANDOMLY_FROM_DBL", "Play shuffled");
    return StringTable::text("JIVE_PLAY_ALL", "Play all");
}

// The row's views show the selection through, until the clean-up.
void BVBase::artworkPlay(View& sender) {
    TableViewCell* cell = cellForSubview(&sender);
    std::optional<IndexPath> path = cell ? tableView().indexPathForCell(*cell) : std::nullopt;
    if (!path) return;
    // When playing is blocked, a tap on the artwork counts as a tap on the row and opens it
    // instead.
    if (BVSPartyMode::blockPlay()) {
        didSelectRowAtIndexPath(tableView(), *path);
        return;
    }
    std::string album = getAlbumElementForIndexPath(*path);
    if (album.empty()) return;
    clearRowBackgrounds(*cell);
    tableView().selectRowAtIndexPath(*path, true, TableViewScrollPosition::None);
    if (HVPlayer* player = currentPlayer()) {
        player->playlistControl("load", album);
        switchOnPlay(true);
    }
}

// Shows the row as selected for a moment and opens its context menu; no play command is sent from
// here.
void BVBase::directPlay(View& sender) {
    TableViewCell* cell = cellForSubview(&sender);
    std::optional<IndexPath> path = cell ? tableView().indexPathForCell(*cell) : std::nullopt;
    if (!path) return;
    clearRowBackgrounds(*cell);
    tableView().selectRowAtIndexPath(*path, true, TableViewScrollPosition::None);
    directPlayWithIndexPath(*path);
}

void BVBase::clearRowBackgrounds(TableViewCell& cell) {
    paintRowContent(cell, false, Color::clear());
    // The delayed call holds a share of the cell, so the cell stays alive until then even if the
    // table lets go of it.
    auto kept = std::static_pointer_cast<TableViewCell>(cell.shared_from_this());
    delayed_.perform("deselectCell", kDeselectDelay, [this, kept] { deselectCell(*kept); });
}

void BVBase::deselectCell(TableViewCell& cell) {
    // The path is looked up anew because the table may have reloaded or reused the cell since the
    // tap. Without a path the deselection is skipped, but the clean-up still runs, or the
    // backgrounds would stay clear.
    if (std::optional<IndexPath> path = tableView().indexPathForCell(cell)) tableView().deselectRowAtIndexPath(*path, true);
    auto kept = std::static_pointer_cast<TableViewCell>(cell.shared_from_this());
    delayed_.perform("cleanupDeselectCell", kCleanupDelay, [this, kept] { cleanupDeselectCell(*kept); });
}

void BVBase::cleanupDeselectCell(TableViewCell& cell) { paintRowContent(cell, true, bvBackgroundColor()); }

// The content view and each of its subviews.
void BVBase::paintRowContent(TableViewCell& cell, bool opaque, const Color& color) {
    // Goes one level deep: views nested inside a subview keep their own backgrounds.
    std::vector<View*> parts{&cell.contentView()};
    for (const auto& part : cell.contentView().subviews()) parts.push_back(part.get());
    for (View* part : parts) {
        part->setOpaque(opaque);
        part->setBackgroundColor(color);
    }
}

// ---- context menus

void BVBase::directPlayWithIndexPath(const IndexPath& path) {
    if (offsetItem_ && path[0] == 0) {
        specialItemContextMenu(path);
    } else {
        contextMenu(path);
    }
}

void BVBase::contextMenu(const IndexPath& path) {
    if (!currentPlayer()) return;
    Value item = itemOfElement(getElementForIndexPath(path));
    if (!item) return;
    createContextMenu(item, itemType(item), itemName4IndexPath(path), path);
}

void BVBase::specialItemContextMenu(const IndexPath& path) {
    if (!currentPlayer()) return;
    // The special row stands for the whole list, so the list's criterion is the item and its title
    // the name.
    createContextMenu(criterion_, itemType(criterion_), Value(title_), path);
}

void BVBase::createContextMenu(const Value& item, const Value& type, const Value& name,
                               const std::optional<IndexPath>& path) {
    ContextMenuScreens* screens = ContextMenuScreens::installed();
    if (!screens) return;
    Value title = levelTitle(item);
    std::shared_ptr<ViewController> menu;
    // Three kinds of menu: a typed item gets the server's menu if the server can do them and the
    // legacy one if not, and an untyped item gets the generated one. A wiki entry is added here
    // for the first kind alone, and needs a path to find its row.
    if (type && currentServer() && currentServer()->canContextMenu()) {
        menu = screens->initMenuWithTitle(title, type, item);
        if (menu && path) addWikiEntry(*menu, *path);
    } else if (type) {
        menu = screens->initLegacyMenuWithTitle(title, name, item);
    } else {
        menu = screens->initGeneratedMenuWithTitle(title, name, item);
    }
    showContextMenu(menu, path);
}

std::shared_ptr<ViewController> BVBase::createTrackInfoMenu(const IndexPath& path) {
    ContextMenuScreens* screens = ContextMenuScreens::installed();
    Value item = itemOfElement(getElementForIndexPath(path));
    if (!screens || !currentPlayer() || !item) return nullptr;
    // Works on a copy, so the extra menu entry goes into the command's parameters and not into the
    // item.
    Value params = item.copy();
    params.setObject("nowhere", "menu");
    Value command = Value::dictionary({{"cmd", Value::array({"trackinfo", "items"})}, {"params", params}});
    std::shared_ptr<ViewController> menu = screens->initWithTitleAndCommand(
        Value(StringTable::text("SONG_INFO", "Song Info")), Value(), command, Value());
    if (!menu) return nullptr;
    addWikiEntry(*menu, path);
    showContextMenu(menu, path);
    return menu;
}

// In a popover at the row's first 200 points, arrows left or right.
void BVBase::showContextMenu(const std::shared_ptr<ViewController>& menu, const std::optional<IndexPath>& path) {
    if (!menu) return;
    Rect anchor = contextMenuAnchor(path);
    // A row 320 points wide is cut to 200, which keeps the popover near the row's start; a
    // narrower anchor is left as it is.
    anchor.size.width = std::min(anchor.size.width, kMenuAnchorWidth);
    presentContextMenu(menu, anchor, tableView(), PopoverArrowLeft | PopoverArrowRight);
}

void BVBase::presentContextMenu(const std::shared_ptr<ViewController>& menu, const Rect& anchor, View& inView,
                                unsigned arrows) {
    auto wrapper = std::make_shared<MPRootIpad>(menu);
    wrapper->setParentNavigationController(navigationController());
    popover_ = std::make_shared<PopoverController>(wrapper);
    // Popover and wrapper need each other: the popover is made around the wrapper, so the wrapper
    // can be told of it only afterwards.
    wrapper->setPopoverController(popover_);
    popover_->setDidDismissHandler(this, [this](PopoverController&) { popoverControllerDidDismissPopover(); });
    popover_->presentPopoverFromRect(anchor, inView, arrows, true);
}

// Without a path the screen's own frame is used. A row that has no cell at the moment gives an
// empty rectangle.
Rect BVBase::contextMenuAnchor(const std::optional<IndexPath>& path) {
    if (!path) return view().frame();
    TableViewCell* cell = tableView().cellForRowAtIndexPath(*path);
    return cell ? cell->frame() : Rect{};
}

// Released on the next turn, not from inside its own call.
void BVBase::popoverControllerDidDismissPopover() {
    // The move empties popover_ at once, so a new menu can take its place, while the delayed call
    // below keeps this screen's share of the old one.
    std::shared_ptr<PopoverController> gone(std::move(popover_));
    delayed_.perform("releasePopover", 0, [gone] {});
}

// ---- ways back

void BVBase::backOut() {
    NavigationController* navigation = navigationController();
    if (navigation && navigation->viewControllers().size() > 1) {
        const auto& stack = navigation->viewControllers();
        // Looks for this screen itself and not the top of the stack, so going back to the one
        // below also takes away whatever was pushed above.
        auto found = std::find_if(stack.begin(), stack.end(), [this](const auto& screen) { return screen.get() == this; });
        if (found == stack.end()) return;
        if (found != stack.begin()) {
            ViewController* below = (found - 1)->get();
            SharedScreens* shared = SharedScreens::installed();
            // If Now Playing lies directly below, it is brought up through showNowPlaying and the
            // stack is not popped here.
            if (shared && below == shared->NPviewController()) {
                showNowPlaying();
            } else {
                navigation->popToViewController(*below, true);
            }
            return;
        }
    }
    // Reached when this screen is the first of its stack, or when there is no stack to go back
    // through.
    if (isModal_) dismissMe();
}

void BVBase::dismissMe() {
    NavigationController* navigation = navigationController();
    ViewController* presenter = navigation ? navigation->presentingViewController() : nullptr;
    // Falls back on the navigation controller's parent when nothing is named as presenting it.
    // Without a navigation controller nothing is dismissed.
    if (!presenter && navigation) presenter = navigation->parentViewController();
    if (presenter) presenter->dismissModalViewControllerAnimated(true);
}

}  // namespace hv
