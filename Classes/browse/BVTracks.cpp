/*
 * Shows a list of tracks, optionally led by a special row for all of them, and sends taps to the
 * player. All constructors go through begin, which stores sort order and criterion and makes the
 * list. A criterion turns on the special row, which takes table section 0 and moves the list's
 * sections up by one, so lookups, headers and the letter index must all apply the same shift. The
 * play mode decides what the special row says and whether a tap loads a run of tracks or only the
 * one tapped.
 */
#include "BVTracks.h"

#include <cstdlib>

#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVIndexElement.h"
#include "Classes/library/HVTrackList.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/values/HVTimeFormatter.h"
#include "Classes/views/HVImageControl.h"
#include "Classes/tablescreen/NPUISegmentedControl.h"
#include "Classes/tablescreen/UIViewControllerHovra.h"
#include "PlayModeHelp.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

namespace {

constexpr double kTracksControlWidth = 135;
// Lists of up to this many entries count as having no letter index, which lets the duration sit
// further right.
constexpr int kTracksShortList = 50;

PlayModeHelp& tracksPlayModeHelp() {
    // Made on first use and shared by all track screens, so the help is decided for the whole run
    // and not per screen.
    static PlayModeHelp help;
    return help;
}

std::shared_ptr<HVBaseList> makeTrackList(const Value& criterion, int sort, const void* target,
                                          HVBaseList::ListAction action, int capacity) {
    return HVBaseList::initWithCriterion<HVTrackList>(criterion, sort, target, std::move(action), capacity);
}

// In these two orders a tap can load the screen's own criterion starting at the tapped row. In
// others ordinaryPlayWithIndexPath turns to the track's album.
bool tracksPlayAll(int sort) { return sort == BVTracks::kAlbumSort || sort == BVTracks::kServerOrderSort; }

// A number, or text that reads whole as one.
bool tracksIsNumeric(const Value& value) {
    if (value.isNumber()) return true;
    // Empty text is refused here because strtod would stop at its terminator, which the last test
    // takes for success.
    if (!value.isString() || value.string().empty()) return false;
    // The text is a copy: the end pointer must read it while it lives.
    std::string text = value.string();
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    // The number must reach the end of the text: "215" passes, while "3:35" stops at the colon and
    // fails.
    return end && *end == '\0';
}

std::shared_ptr<Label> makeTrackLabel(const Rect& frame, int tag, std::shared_ptr<Font> font, TextAlignment alignment,
                                      LineBreakMode lineBreak, const Color& color, const Color& background) {
    auto label = std::make_shared<Label>(frame);
    label->setTag(tag);
    label->setFont(std::move(font));
    label->setTextAlignment(alignment);
    label->setLineBreakMode(lineBreak);
    label->setTextColor(color);
    label->setHighlightedTextColor(Color::whiteColor());
    label->setBackgroundColor(background);
    label->setOpaque(true);
    return label;
}

}  // namespace

BVTracks::BVTracks(const std::string& title, const Value& criterion, int sortOrder)
    : BVTracks(title, criterion, sortOrder, &makeTrackList, true) {}

BVTracks::BVTracks(const std::string& title, const Value& criterion, int sortOrder, ListMaker makeList,
                   bool keepsAlbum) {
    // Both public ways in end here; the other constructor passes makeTrackList and keeps the
    // album.
    begin(title, criterion, sortOrder, makeList, keepsAlbum);
}

BVTracks::~BVTracks() = default;

void BVTracks::begin(const std::string& title, const Value& criterion, int sortOrder, ListMaker makeList,
                     bool keepsAlbum) {
    setTitle(title);
    navigationItem().setTitle(title);
    navigationItem().setBackBarButtonItem(
        std::make_shared<BarButtonItem>(title, BarButtonItemStyle::Plain, this, [](BarButtonItem&) {}));
    setSortOrder(sortOrder);
    setCriterion(criterion);
    // Any criterion brings the special row; a nil one leaves the list's sections unshifted.
    setOffsetItem(bool(criterion));
    // A known album gives the special row its cover and greater height. Without keepsAlbum, or
    // with a criterion that is no dictionary, the row stays plain.
    if (keepsAlbum && criterion.isDictionary()) albumID_ = criterion.objectForKey("album_id");
    // The cover may load after the row is shown; announceImageLoaded then draws the row again.
    setMasterRegistration(HVAlbums::catalogue().listeners().registerNotifier(this, ListEventImageLoaded));
    setList(makeList(criterion, sortOrder, this, listAction(), kListCapacity));
}

// ---- play-mode tutorial, decided once per run

Registration BVTracks::setPlayModeHelp(ContextHelp help) { return PlayModeHelp::install(std::move(help)); }

void BVTracks::resetClassStateForTesting() { tracksPlayModeHelp().forget(); }

bool BVTracks::didShowSplashHelp(bool force) { return tracksPlayModeHelp().didShow(force); }

void BVTracks::showSplashHelp() { tracksPlayModeHelp().show(); }

// ---- rows

std::string BVTracks::durationText(const Value& seconds) {
    // Other text gives an empty label rather than a made-up time.
    if (!tracksIsNumeric(seconds)) return {};
    return HVTimeFormatter::playTimeString(seconds.intValue());
}

double BVTracks::bvSpecialRowHeight() const { return albumID_ ? 75 : 51; }

Value BVTracks::trackAt(const IndexPath& path) const {
    // Section 0 is the special row and holds no track. Otherwise the flag makes the list undo the
    // shift, so table section 1 is its first section.
    if (offsetItem() && path[0] == 0) return Value();
    return list() ? list()->entryForIndexPath(path, offsetItem()) : Value();
}

int BVTracks::listRowOf(const IndexPath& path) const {
    // -1 stands for no row, both for the special row and without a list.
    if (offsetItem() && path[0] == 0) return -1;
    return list() ? list()->rowForIndexPath(path, offsetItem()) : -1;
}

bool BVTracks::withoutIndex() const { return numentries() <= kTracksShortList; }

std::shared_ptr<DrawableImage> BVTracks::drawable(const std::shared_ptr<Image>& image) {
    return image ? std::make_shared<DrawableImage>(image) : nullptr;
}

std::string BVTracks::textOf(const Value& track, const char* key) {
    Value text = track.objectForKey(key);
    // Values other than text, missing ones included, give an empty string, so a reused label is
    // cleared.
    return text.isString() ? text.string() : std::string();
}

std::string BVTracks::getElementForIndexPath(const IndexPath& path) {
    Value identifier = trackAt(path).objectForKey("id");
    // Callers take the empty string as no track to act on, so a missing id must not become a bare
    // "track_id:".
    if (!identifier || identifier.isNull()) return {};
    return "track_id:" + identifier.stringValue();
}

Value BVTracks::itemName4IndexPath(const IndexPath& path) {
    Value track = trackAt(path);
    if (!track.isDictionary()) return Value();
    return Value(track.objectForKey("title").stringValue() + " " + StringTable::text("BY", "by") + " " +
                 track.objectForKey("artist").stringValue());
}

std::shared_ptr<TableViewCell> BVTracks::tableviewCellWithReuseIdentifier(const std::string& identifier) {
    double w = tableView().bounds().size.width;
    Color background = bvBackgroundColor();
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    auto title = makeTrackLabel({10, 1, w - 40, 26}, kTitleTag, Font::boldSystemFontOfSize(17), TextAlignment::Left,
                                LineBreakMode::MiddleTruncation, Color::black(), background);
    // Long titles first shrink from 17 points down to 13 and are only then cut in the middle.
    title->setAdjustsFontSizeToFitWidth(true);
    title->setMinimumFontSize(13);
    title->setAutoresizingMask(FlexibleRightMargin);
    cell->contentView().addSubview(title);
    cell->contentView().addSubview(makeTrackLabel({10, 27, w - 75, 16}, kArtistTag, Font::systemFontOfSize(13),
                                                  TextAlignment::Left, LineBreakMode::MiddleTruncation,
                                                  Color::darkGray(), background));
    cell->contentView().addSubview(makeTrackLabel({w - 75, 27, 50, 16}, kDurationTag, Font::systemFontOfSize(13),
                                                  TextAlignment::Right, LineBreakMode::TailTruncation,
                                                  Color::darkGray(), background));
    cell->contentView().setBackgroundColor(background);
    cell->setOpaque(true);
    return cell;
}

Label* BVTracks::placeLabel(TableViewCell& cell, int tag, const Rect& frame) {
    auto* label = dynamic_cast<Label*>(cell.viewWithTag(tag));
    // Cells are reused after the table's width or the list's length has changed, so frames are
    // checked each time and set only when they differ.
    if (label && label->frame() != frame) label->setFrame(frame);
    return label;
}

void BVTracks::configureCell(TableViewCell& cell, const IndexPath& path) {
    if (offsetItem() && path[0] == 0) return configureSpecialCell(cell, path);
    Value track = trackAt(path);
    double w = tableView().bounds().size.width;
    if (Label* label = placeLabel(cell, kTitleTag, {10, 1, w - 40, 26})) label->setText(textOf(track, "title"));
    // The row's own text label stays empty: it speaks its title for itself.
    cell.setAccessibilityLabel(textOf(track, "title"));
    if (Label* label = placeLabel(cell, kArtistTag, {10, 27, w - 75, 16})) label->setText(textOf(track, "artist"));
    // In a table 320 wide the duration starts at 255 in a short list and at 245 in one with a
    // letter index beside it.
    if (Label* label = placeLabel(cell, kDurationTag, {w - (withoutIndex() ? 65 : 75), 27, 50, 16}))
        label->setText(durationText(track.objectForKey("duration")));
    cell.setTag(track.objectForKey("id").intValue());
}

void BVTracks::configureSpecialCell(TableViewCell& cell, const IndexPath&) {
    bool play = playMode().stringValue() == "load";
    std::string text = specialItemTrackText(play);
    // A count below zero is left out; twelve entries add " (12) ".
    if (numentries() >= 0) text += " (" + std::to_string(numentries()) + ") ";
    HVPlayer* player = currentPlayer();
    // The mark shows only when the mode is "load", the sort order plays the whole list and the
    // player is set to play the other tracks too.
    if (tracksPlayAll(sortOrder()) && play && player && player->playothertracks()) {
        // The tag shows that the mark is already in place, so configuring the row again does not
        // build a new one.
        if (!cell.accessoryView() || cell.accessoryView()->tag() != kShuffleMarkTag) {
            auto mark = std::make_shared<ImageView>(shuffleImage());
            mark->setTag(kShuffleMarkTag);
            cell.setAccessoryView(mark);
        }
    } else if (cell.accessoryView()) {
        cell.setAccessoryView(nullptr);
    }
    // Centres the 30 point label, one point left out: a height of 75 gives 22 and a height of 51
    // gives 10.
    double y = (bvSpecialRowHeight() - 1 - 30) / 2;
    auto* label = dynamic_cast<Label*>(cell.viewWithTag(kLabelTag));
    auto* image = dynamic_cast<HVImageControl*>(cell.viewWithTag(kImageTag));
    cell.setAccessibilityLabel(text);
    if (label) {
        label->setText(text);
        label->setFrame(albumID_ ? Rect{85, y, 200, 30} : Rect{10, y, 275, 30});
    }
    if (!image) return;
    // The cover can still be null here. The view is hidden only when there is no album, so a cover
    // that loads later needs no other change.
    image->setImage(albumID_ ? drawable(HVAlbums::getArtworkWithID(albumID_)) : nullptr);
    image->setHidden(!albumID_);
}

// ---- play-mode control

void BVTracks::createRightBarButton() { makePlayModeButton(kTracksControlWidth); }

// These names are what playMode() returns and what the player is sent; "load" is also compared
// literally in this file.
void BVTracks::addPlayModes() { addPlayModeSegments({"load", "add", "insert"}); }

void BVTracks::togglePlayMode(Control& control) {
    // The base changes the mode first, as the special row's text and mark are worked out from it.
    BVBase::togglePlayMode(control);
    reconfigureSpecialRow();
}

void BVTracks::announceImageLoaded(const std::shared_ptr<Image>&, int, const Value& albumId) {
    // Compared as text, so an id held as a number matches the same id held as a string.
    if (albumID_ && albumId.stringValue() == albumID_.stringValue()) reconfigureSpecialRow();
}

// ---- sections and the letter index

int BVTracks::numberOfSectionsInTableView(TableView&) {
    int sections = list() ? int(list()->indexes().size()) : 0;
    if (offsetItem()) ++sections;
    // The table keeps at least one section, even before there is a list.
    return sections < 2 ? 1 : sections;
}

std::string BVTracks::titleForHeaderInSection(TableView&, int section) {
    if (offsetItem() && section == 0) return {};
    // Undoes the special row's shift: with it, table section 1 takes the key of list section 0.
    int k = offsetItem() ? section - 1 : section;
    if (!list() || k < 0 || size_t(k) >= list()->indexes().size()) return {};
    const auto& key = list()->indexes()[size_t(k)]->key();
    return key ? *key : std::string();
}

std::vector<std::string> BVTracks::sectionIndexTitlesForTableView(TableView& table) {
    if (list() && list()->metaIndex()) return HVBaseList::letterIndex();
    return BVBase::sectionIndexTitlesForTableView(table);
}

// Empty letters lead to the next letter that has albums; past the last
// one, or into a trailing run of empty letters, to the last album's.
int BVTracks::sectionForSectionIndexTitle(TableView& table, const std::string& title, int index) {
    const auto* meta = list() ? list()->metaIndex() : nullptr;
    if (!meta || meta->empty()) return BVBase::sectionForSectionIndexTitle(table, title, index);
    int sections = int(list()->indexes().size());
    int section = -1;
    // A negative first() marks a letter without entries. With firsts of 0, -1 and 2, a touch on
    // index 1 moves on to section 2.
    for (size_t i = size_t(std::max(index, 0)); i < meta->size() && section < 0; ++i) section = (*meta)[i]->first();
    if (section < 0) {
        // Nothing follows, so the search runs back from the end: firsts of 0, 2 and -1 touched at
        // index 2 give section 2.
        for (size_t i = meta->size(); i-- > 0 && section < 0;) section = (*meta)[i]->first();
    }
    // If no letter has entries the section is still -1 and becomes 0. The special row's shift
    // comes after the clamp, which works in list sections.
    section = std::clamp(section, 0, std::max(sections - 1, 0));
    return offsetItem() ? section + 1 : section;
}

// ---- taps

void BVTracks::contextMenu(const IndexPath& path) { createTrackInfoMenu(path); }

void BVTracks::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    if (offsetItem() && path[0] == 0) return specialItemActionForIndexPath(path);
    HVPlayer* player = currentPlayer();
    // The tracks around the tapped one are loaded only in "load" mode; adding and inserting
    // concern the single track.
    if (player && player->playothertracks() && playMode().stringValue() == "load") return ordinaryPlayWithIndexPath(path);
    singleItemPlayWithIndexPath(path);
}

void BVTracks::singleItemPlayWithIndexPath(const IndexPath& path) {
    HVPlayer* player = currentPlayer();
    std::string element = getElementForIndexPath(path);
    // Begin and commit depend on the same player pointer, so they stay paired. A row without an id
    // sends no playlist command, but switchOnPlay still runs.
    if (player) player->beginCommandSequence();
    if (player && !element.empty()) player->playlistControl(playMode().stringValue(), element);
    switchOnPlay();
    if (player) player->commitCommandSequence();
}

// Loads the tapped track along with those around it: from the screen's criterion when its order
// allows, otherwise from the track's album. Whatever cannot be placed in such a run falls back to
// playing the single track.
void BVTracks::ordinaryPlayWithIndexPath(const IndexPath& path) {
    Value track = trackAt(path);
    if (!track.isDictionary()) return singleItemPlayWithIndexPath(path);
    Value albumTracks = criterion();
    if (!tracksPlayAll(sortOrder())) {
        Value album = track.objectForKey("album_id");
        bool single = albumTracks.objectForKey("_searchType").stringValue() == "tracks";
        // Without an album there is nothing to load around the track, and results of a track
        // search are played singly.
        if (!album || album.isNull() || single) return singleItemPlayWithIndexPath(path);
        // Works on a copy, since adding the album to the screen's own criterion would change it
        // for later taps. A criterion that is no dictionary is replaced by an empty one.
        albumTracks = albumTracks.isDictionary() ? albumTracks.copy() : Value::dictionary();
        albumTracks.setObject(album, "album_id");
    }
    if (path[1] < 0) return singleItemPlayWithIndexPath(path);
    loadFrom(albumTracks, path[1]);
}

void BVTracks::loadFrom(const Value& criterion, int index) {
    if (HVPlayer* player = currentPlayer()) {
        player->beginCommandSequence();
        // The shuffle mode is set before the load and in the same sequence, so it is already in
        // place when the tracks and the starting index arrive.
        player->setShuffleMode(0, Value(), true);
        player->playlistLoadWithCriterion(criterion, index);
        player->commitCommandSequence();
    }
    // Stands outside the test for a player, so it runs without one too.
    switchOnPlay();
}

}  // namespace hv
