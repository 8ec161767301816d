/*
 * Shows one level of a server's folder tree as a table and turns taps on its rows into new screens
 * or player commands. The level's list is fetched by criterion and sort order; as its rows arrive,
 * announceListNew decides on the leading special row, the mode control and the row height. From
 * then on offsetItem() shifts the sections by one, and rowAt is where a table path becomes an
 * entry, so cells, titles and actions agree on it. Playing splits on playsWholeLevel: either the
 * level's criterion is loaded with a start index, or the row alone is sent. Covers arrive later
 * and find their cells through the track id kept in the cell's tag.
 */
#include "BVMusicFolder.h"

#include <cstdlib>

#include "BVPlaylistsTracks.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVMusicFolder.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVImageControl.h"
#include "Classes/tablescreen/NPUISegmentedControl.h"
#include "Platform/Foundation/Utf8.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

namespace {

constexpr int kMusicFolderCapacity = 100;
// Compared with a strict less-than: a level of 25 rows still gets its arrows, one of 26 does not,
// unless the server plays from a track.
constexpr int kFolderRowsWithoutDisclosure = 26;
constexpr int kRowsForLetterHeaders = 50;
constexpr double kRowHeightWithImages = 66;
constexpr double kPlainRowHeight = 44;

// Held in a function so that it exists from its first use; while it is empty, startIndexFor draws
// with random().
BVMusicFolder::StartPicker& musicFolderStartPicker() {
    static BVMusicFolder::StartPicker picker;
    return picker;
}

bool musicFolderIsType(const Value& row, const char* type) { return row.objectForKey("type").stringValue() == type; }

// An id that is present but null counts as none, so such a row neither opens, plays nor gets a
// menu.
bool musicFolderHasId(const Value& row) {
    Value identifier = row.objectForKey("id");
    return identifier && !identifier.isNull();
}

// Without a current server the answer is no, which keeps whole-level play away from levels with
// subfolders.
bool musicFolderServerPlaysFromTrack() {
    HVServer* server = HVServer::currentServer();
    return server && server->canPlaytrackalbum();
}

}  // namespace

// An empty title falls back to the localized name. No list is made here: viewWillAppear makes it
// on first showing. Of the two constructors this one alone registers for the cache event, so a
// subfolder screen keeps its rows when the library changes.
BVMusicFolder::BVMusicFolder(const std::string& title, const Value&) {
    std::string shown = title.empty() ? StringTable::text("BROWSE_MUSIC_FOLDER", "Music Folder") : title;
    setTitle(shown);
    navigationItem().setTitle(shown);
    navigationItem().setBackBarButtonItem(
        std::make_shared<BarButtonItem>(shown, BarButtonItemStyle::Plain, this, [](BarButtonItem&) {}));
    setSortOrder(kFileNameSort);
    isRoot_ = true;
    cacheRegistration_ = HVServer::registerServerNotifier(this, HVServer::EventServerInvalidCache);
}

BVMusicFolder::BVMusicFolder(const std::string& title, const Value& criterion, int sortOrder) {
    setTitle(title);
    navigationItem().setBackBarButtonItem(
        std::make_shared<BarButtonItem>(title, BarButtonItemStyle::Plain, this, [](BarButtonItem&) {}));
    setSortOrder(sortOrder);
    // Sort order and criterion must both be set before makeList, which reads them to build the
    // list.
    setCriterion(criterion);
    makeList();
}

void BVMusicFolder::setShuffleStartPicker(StartPicker picker) { musicFolderStartPicker() = std::move(picker); }

void BVMusicFolder::makeList() {
    setList(HVBaseList::initWithCriterion<HVMusicFolder>(criterion(), sortOrder(), this, listAction(),
                                                         kMusicFolderCapacity));
}

// Null both when there is no list yet and when the list is of another kind, so callers test it
// before use.
HVMusicFolder* BVMusicFolder::folder() const { return dynamic_cast<HVMusicFolder*>(list()); }

void BVMusicFolder::viewWillAppear(bool animated) {
    // A list already there is kept, so coming back from a subfolder does not build it again.
    if (!list()) makeList();
    BVBase::viewWillAppear(animated);
}

// The server's library changed under the top level: it reloads.
void BVMusicFolder::notifyCacheInvalidated(const Notification&) {
    setList(nullptr);
    makeList();
}

// ---- rows arriving

bool BVMusicFolder::canPlayWhole() const {
    HVMusicFolder* level = folder();
    return level && level->playableTracks() > 0 && (!level->hasSubfolders() || musicFolderServerPlaysFromTrack());
}

void BVMusicFolder::announceListNew(HVBaseList* list) {
    HVMusicFolder* level = folder();
    // News of a list other than the level shown goes to the base class alone and must not touch
    // this level's special row or row height.
    if (!level || list != level) return BVBase::announceListNew(list);
    bool madeControl = false;
    if (canPlayWhole()) {
        // The control is made when the special row first appears, not again on later announcements
        // for the same level.
        if (!offsetItem()) {
            setOffsetItem(true);
            createRightBarButton();
            madeControl = true;
        }
    } else {
        setOffsetItem(false);
    }
    // Whether the level has images is known only once rows are in, so the height can change here,
    // from 44 to 66 for instance. Cells compute their frames from the table's row height, hence
    // the reload after the new height is set.
    if (hasTableView() && tableView().rowHeight() != bvRowHeight()) {
        // Skipped when the control was created a few lines above, so one announcement does not
        // build it twice.
        if (!madeControl) createRightBarButton();
        tableView().setRowHeight(bvRowHeight());
        tableView().reloadData();
    }
    // The screen takes over the order the level reports before the base class handles the
    // announcement.
    setSortOrder(level->sort());
    BVBase::announceListNew(list);
}

double BVMusicFolder::bvRowHeight() const {
    HVMusicFolder* level = folder();
    return level && level->hasImages() ? kRowHeightWithImages : kPlainRowHeight;
}

// Past the limit the section headers carry letters or chunk names instead of the level's title, so
// the title needs another place.
bool BVMusicFolder::titleInTitle() const { return isRoot_ || count() > kRowsForLetterHeaders; }

int BVMusicFolder::numberOfSectionsInTableView(TableView&) {
    // An empty or absent list still counts as one section. With three index sections and the
    // special row the table has four.
    int sections = list() ? std::max(int(list()->indexes().size()), 1) : 1;
    return offsetItem() ? sections + 1 : sections;
}

std::string BVMusicFolder::titleForHeaderInSection(TableView&, int section) {
    if (offsetItem() && section == 0) return {};
    // k is the section within the list: with the special row present, table section 1 is k = 0.
    // The bounds checks below matter because the table's sections and the index arrays have
    // separate sources.
    int k = offsetItem() ? section - 1 : section;
    HVMusicFolder* level = folder();
    if (!level || count() <= kRowsForLetterHeaders) return k == 0 ? title() : std::string();
    const auto& sections = level->indexes();
    if (k < 0 || size_t(k) >= sections.size()) return {};
    if (level->sort() == kServerOrderSort) return sections[size_t(k)]->key().value_or(std::string());
    const auto& letters = indexElements();
    bool lettered = level->sort() == kFileNameSort || level->sort() == SortServerIndexed;
    // A letter without rows in this level gets an empty header, as does a level in some other
    // order.
    if (!lettered || size_t(k) >= letters.size() || !level->hasSectionForKey(letters[size_t(k)])) return {};
    return letters[size_t(k)];
}

// The name label takes the row's colour on every row, not only beside a special row.
void BVMusicFolder::willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) {
    BVBase::willDisplayCell(table, cell, path);
    if (View* label = cell.viewWithTag(kLabelTag)) label->setBackgroundColor(cell.backgroundColor());
}

// ---- the play-mode control

void BVMusicFolder::createRightBarButton() {
    NPUISegmentedControl* control = playModeButton();
    if (!control) {
        control = &makePlayModeButton(0);
    } else {
        addPlayModes();
    }
    // The width follows the number of segments, which adding play modes can change: three segments
    // make 135 points.
    Rect frame = control->frame();
    frame.size.width = kSegmentWidth * control->numberOfSegments();
    control->setFrame(frame);
}

// The segments come with the rows, after the appearance restored the stored mode.
void BVMusicFolder::addPlayModes() { addSpecialRowPlayModes(); }

void BVMusicFolder::togglePlayMode(Control& control) {
    // The base class changes the mode first; the special row's text and shuffle picture are
    // derived from it and would otherwise show the previous mode.
    BVBase::togglePlayMode(control);
    reconfigureSpecialRow();
}

// ---- cells

std::shared_ptr<TableViewCell> BVMusicFolder::tableviewCellWithReuseIdentifier(const std::string& identifier) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    cell->setBackgroundColor(bvBackgroundColor());
    cell->setOpaque(true);
    // Label and artwork start with empty frames and are found again by tag. configureCell sizes
    // them on each use, since a reused cell may turn from a folder into a track.
    auto name = std::make_shared<Label>(Rect{});
    name->setTag(kLabelTag);
    name->setMinimumFontSize(15);
    name->setAdjustsFontSizeToFitWidth(true);
    name->setLineBreakMode(LineBreakMode::MiddleTruncation);
    name->setNumberOfLines(2);
    name->setTextColor(Color::black());
    name->setHighlightedTextColor(Color::whiteColor());
    cell->contentView().addSubview(name);
    auto artwork = std::make_shared<ImageView>(Rect{});
    artwork->setTag(kArtworkTag);
    artwork->setContentMode(ContentMode::ScaleAspectFit);
    artwork->setHidden(true);
    cell->contentView().addSubview(artwork);
    return cell;
}

Value BVMusicFolder::rowAt(const IndexPath& path) const {
    // The special row and a missing list both give a nil value, which callers treat as a row with
    // nothing to open or play.
    if (isSpecialRow(path) || !list()) return Value();
    return list()->entryForIndexPath(path, offsetItem());
}

void BVMusicFolder::configureSpecialCell(TableViewCell& cell, const IndexPath&) {
    bool play = playMode().stringValue() == "load";
    HVPlayer* player = currentPlayer();
    // The shuffle picture appears only in Play mode, for a level in server order, on a player that
    // plays the other tracks. In other cases the accessory is cleared, because the cell may be
    // reused.
    bool shuffled = folder() && folder()->sort() == kServerOrderSort && play && player && player->playothertracks();
    if (shuffled) {
        if (!cell.accessoryView()) cell.setAccessoryView(std::make_shared<ImageView>(shuffleImage()));
    } else {
        cell.setAccessoryView(nullptr);
    }
    std::string text = specialItemTrackText(play);
    cell.setAccessibilityLabel(text);
    if (auto* label = dynamic_cast<Label*>(cell.viewWithTag(kLabelTag))) {
        label->setText(text);
        // Centred above a one-point gap at the bottom: with a row height of 44 the top is (44 - 1
        // - 30) / 2 = 6.5.
        label->setFrame({10, (bvSpecialRowHeight() - 1 - 30) / 2, 275, 30});
    }
    if (auto* image = dynamic_cast<HVImageControl*>(cell.viewWithTag(kImageTag))) {
        image->setImage(nullptr);
        image->setHidden(true);
    }
    if (View* artwork = cell.viewWithTag(kArtworkTag)) artwork->setHidden(true);
}

void BVMusicFolder::configureCell(TableViewCell& cell, const IndexPath& path) {
    if (isSpecialRow(path)) return configureSpecialCell(cell, path);
    Value row = rowAt(path);
    bool track = musicFolderIsType(row, "track");
    bool playlist = musicFolderIsType(row, "playlist");
    bool opens = musicFolderIsType(row, "folder") || playlist;
    cell.setAccessoryType(opens && (count() < kFolderRowsWithoutDisclosure || musicFolderServerPlaysFromTrack())
                              ? TableViewCellAccessoryType::DisclosureIndicator
                              : TableViewCellAccessoryType::None);
    // setTrackArtwork reads the track id back from this tag when a cover arrives. Rows that are
    // not tracks must hold -1, or a reused cell would take the cover of the track it showed
    // before.
    cell.setTag(track ? row.objectForKey("id").intValue() : -1);
    cell.imageView().setImage(playlist ? DrawableImage::imageNamed("rightarrow.png") : nullptr);
    double width = tableView().bounds().size.width;
    double height = tableView().rowHeight();
    // Tracks reserve a square as wide as the row is high for the cover; other rows give that space
    // to the name.
    double w = track ? double(int(height)) : 0;
    if (auto* label = dynamic_cast<Label*>(cell.viewWithTag(kLabelTag))) {
        std::string name = row ? row.objectForKey("filename").stringValue() : std::string();
        cell.setAccessibilityLabel(name);
        label->setText(name);
        // The limit grows with the table: at 320 points it is about 22.9, so a name of 23 UTF-16
        // units gets the 15-point font and one of 22 the 19-point font.
        label->setFont(Font::boldSystemFontOfSize(double(utf16Length(name)) > width / 14 ? 15 : 19));
        // A reused cell takes the cut of the row it shows now.
        label->setLineBreakMode(row ? LineBreakMode::MiddleTruncation : LineBreakMode::TailTruncation);
        // A playlist's name starts at 30 to clear its arrow image. For a track in a 66-point row
        // of a 320-point table the name starts at 77, is 219 wide and sits 12 from the top.
        label->setFrame(playlist ? Rect{30, (height - 42) / 2, width - 55, 42}
                                 : Rect{w + 11, (height - 42) / 2, width - 35 - w, 42});
    }
    if (View* artwork = cell.viewWithTag(kArtworkTag)) {
        artwork->setHidden(!track);
        artwork->setFrame({0, 0, height, height});
    }
    if (track) showTrackArtwork(cell, row.objectForKey("id"));
}

// ---- artwork

namespace {

void musicFolderSetArtwork(TableViewCell& cell, const std::shared_ptr<Image>& image) {
    if (auto* artwork = dynamic_cast<ImageView*>(cell.viewWithTag(BVMusicFolder::kArtworkTag)))
        artwork->setImage(image ? std::make_shared<DrawableImage>(image) : nullptr);
}

}  // namespace

void BVMusicFolder::showTrackArtwork(TableViewCell& cell, const Value& trackId) {
    // Registration comes before the first artwork request, so a cover announced as a result of
    // that request is heard. The flag keeps later track rows from registering again.
    if (!imageLoader_) {
        artwork_ = HVAlbums::catalogue().listeners().registerNotifier(this, ListEventImageLoaded | ListEventTrackImageLoaded);
        imageLoader_ = true;
    }
    musicFolderSetArtwork(cell, HVAlbums::getArtworkWithTrackID(trackId));
}

void BVMusicFolder::setTrackArtwork(const std::shared_ptr<Image>& image,
                                    const std::function<bool(const Value& trackId)>& matches) {
    if (!hasTableView()) return;
    // Only cells in view are touched; a row scrolled in later asks for its cover in configureCell.
    // Tags below zero mark rows that are not tracks.
    for (TableViewCell* cell : tableView().visibleCells())
        if (cell->tag() >= 0 && matches(Value(std::to_string(cell->tag())))) musicFolderSetArtwork(*cell, image);
}

// Covers loaded by their address (row -1) are no track's.
void BVMusicFolder::announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) {
    if (row == -1) return;
    std::string album = albumId.stringValue();
    // One album cover can fill several rows: each visible track is asked for its known album, and
    // tracks whose album is not known yet are passed over.
    setTrackArtwork(image, [&](const Value& trackId) {
        Value known = HVAlbums::getAlbum4Track(trackId);
        return known && known.stringValue() == album;
    });
}

void BVMusicFolder::announceTrackImageLoaded(const std::shared_ptr<Image>& image, const Value& trackId,
                                             const Value& albumId) {
    // The pairing is handed to HVAlbums before the cell is updated, whether or not the track is
    // still in view.
    HVAlbums::setTrackToAlbum(trackId, albumId);
    std::string track = trackId.stringValue();
    setTrackArtwork(image, [&](const Value& shown) { return shown.stringValue() == track; });
}

// ---- elements and names

std::string BVMusicFolder::getElementForIndexPath(const IndexPath& path) {
    Value row = rowAt(path);
    if (!musicFolderHasId(row)) return {};
    std::string id = row.objectForKey("id").stringValue();
    // The type becomes the prefix of the command term: a track with id 12 gives "track_id:12".
    // Rows of other types, or without an id, give an empty string.
    for (const char* type : {"folder", "playlist", "track"})
        if (musicFolderIsType(row, type)) return std::string(type) + "_id:" + id;
    return {};
}

Value BVMusicFolder::itemName4IndexPath(const IndexPath& path) { return rowAt(path).objectForKey("filename"); }

// ---- selection

std::shared_ptr<ViewController> BVMusicFolder::screenFor(const Value& row) const {
    // Used by both taps and pushout. A folder opens sorted by file name, while a playlist keeps
    // the server's order, which is the order of its tracks.
    if (!musicFolderHasId(row)) return nullptr;
    std::string title = row.objectForKey("filename").stringValue();
    Value id = row.objectForKey("id");
    if (musicFolderIsType(row, "folder"))
        return std::make_shared<BVMusicFolder>(title, Value::dictionary({{"folder_id", id}}), kFileNameSort);
    if (musicFolderIsType(row, "playlist"))
        return std::make_shared<BVPlaylistsTracks>(title, Value::dictionary({{"playlist_id", id}}), kServerOrderSort);
    return nullptr;
}

void BVMusicFolder::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    if (isSpecialRow(path)) {
        // The screen's sort order is brought in line with the level's before the special action
        // runs.
        if (folder()) setSortOrder(folder()->sort());
        return specialItemActionForIndexPath(path);
    }
    Value row = rowAt(path);
    if (!row || musicFolderIsType(row, "text")) return;
    if (musicFolderIsType(row, "folder") || musicFolderIsType(row, "playlist")) {
        std::shared_ptr<ViewController> screen = screenFor(row);
        if (screen && navigationController()) navigationController()->pushViewController(screen, true);
        return;
    }
    // Only a track names something to play: a row of another type, or
    // without an id, would play whatever the level's place points at.
    if (musicFolderIsType(row, "track") && musicFolderHasId(row)) playItemWithIndexPath(path, false);
}

bool BVMusicFolder::pushout() {
    // Goes straight to the first row's screen unless the application state forbids it. A first row
    // that is a track or text opens nothing, and the result is false.
    if (AppState::get("inhibitPushout").intValue() != 0 || !list()) return false;
    std::shared_ptr<ViewController> screen = screenFor(list()->entryForIndexPath(IndexPath{0, 0}));
    if (!screen || !navigationController()) return false;
    navigationController()->pushViewController(screen, true);
    setPopout(true);
    return true;
}

// ---- playing

bool BVMusicFolder::playsWholeLevel() const {
    // Besides the level, this looks at the player and the mode: adding instead of playing, or a
    // player without other-tracks play, falls back to the single row. A true result guarantees a
    // current player, which playItemWithIndexPath relies on.
    HVPlayer* player = currentPlayer();
    HVMusicFolder* level = folder();
    return player && level && player->playothertracks() && playMode().stringValue() == "load" &&
           (!level->hasSubfolders() || musicFolderServerPlaysFromTrack());
}

// The top level has no criterion, and a criterion command without one sends
// nothing: its own tracks, by id, are what plays there.
Value BVMusicFolder::specialItemCriterion() const {
    if (criterion().isDictionary() && criterion().count() > 0) return criterion();
    std::string ids;
    // Folders, playlists and text rows are left out. Tracks 3, 7 and 9 give "3,7,9"; a level
    // without tracks gives nil, and playItemWithIndexPath then sends nothing.
    for (int row = 0; list() && row < list()->count(); ++row) {
        Value entry = list()->entryForRow(row);
        if (!musicFolderIsType(entry, "track") || !musicFolderHasId(entry)) continue;
        ids += (ids.empty() ? "" : ",") + entry.objectForKey("id").stringValue();
    }
    return ids.empty() ? Value() : Value::dictionary({{"track_id", ids}});
}

int BVMusicFolder::startIndexFor(const Value& row, bool shuffle) const {
    unsigned tracks = folder() ? folder()->playableTracks() : 0;
    if (shuffle) {
        // Guards the remainder below against division by zero.
        if (tracks == 0) return 0;
        long drawn = musicFolderStartPicker() ? musicFolderStartPicker()() : random();
        // Brings the draw into range: 17 drawn with 5 playable tracks starts at index 2.
        return int(drawn % long(tracks));
    }
    // The row's playlistIndex counts from one and the start index from zero: 5 becomes 4, and 1 or
    // less becomes 0.
    int position = row.objectForKey("playlistIndex").intValue();
    return position >= 2 ? position - 1 : 0;
}

void BVMusicFolder::playItemWithIndexPath(const IndexPath& path, bool shuffle) {
    HVPlayer* player = currentPlayer();
    if (!playsWholeLevel()) {
        if (offsetItem()) return singleItemPlayWithIndexPath(path);
        return directPlayWithIndexPath(path);
    }
    Value row = rowAt(path);
    Value whole = specialItemCriterion();
    // Checked before the sequence is opened, so an early return leaves no sequence uncommitted.
    if (!row || !whole) return;
    player->beginCommandSequence();
    // Set on unshuffled plays too, so that a tapped track starts with shuffle off; it goes ahead
    // of the load within the same sequence.
    player->setShuffleMode(shuffle ? 1 : 0, Value(), true);
    player->playlistLoadWithCriterion(whole, startIndexFor(row, shuffle));
    player->commitCommandSequence();
    switchOnPlay(true);
}

void BVMusicFolder::singleItemPlayWithIndexPath(const IndexPath& path) {
    HVPlayer* player = currentPlayer();
    if (!player) return;
    player->beginCommandSequence();
    // The mode's value is itself the command word, "load" for Play, and the row's element names
    // what it applies to.
    player->playlistControl(playMode().stringValue(), getElementForIndexPath(path));
    switchOnPlay();
    player->commitCommandSequence();
}

// A player that plays one track at a time gets the level's criterion from
// the template, never only the first row (which may be a subfolder).
void BVMusicFolder::specialItemActionForIndexPath(const IndexPath& path) {
    // Section 0 is the special row, so {1, 0} is the first row of the level. With shuffle on it
    // serves only as an existing row, since the start index is drawn from the playable tracks.
    if (musicFolderServerPlaysFromTrack() && playsWholeLevel()) return playItemWithIndexPath(IndexPath{1, 0}, true);
    BVBase::specialItemActionForIndexPath(path);
}

void BVMusicFolder::contextMenu(const IndexPath& path) {
    Value row = rowAt(path);
    // Text rows, rows without an id and a missing player get no menu.
    if (!currentPlayer() || musicFolderIsType(row, "text") || !musicFolderHasId(row)) return;
    // The information menu shows itself in its popover.
    if (musicFolderIsType(row, "track")) {
        createTrackInfoMenu(path);
        return;
    }
    Value id = row.objectForKey("id");
    // Tracks have returned above, so what is not a playlist is handled as a folder.
    Value item = musicFolderIsType(row, "playlist") ? Value::dictionary({{"playlist_id", id}})
                                                    : Value::dictionary({{"folder_id", id}});
    createContextMenu(item, itemType(item), row.objectForKey("filename"), path);
}

}  // namespace hv
