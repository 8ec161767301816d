/*
 * Fills the tablet's album track list from the track list itself. Each table section stands for
 * one list section, whose first track names the album that the cover, the artist, the year and the
 * context menu are looked up by. The column base asks for header contents one section at a time,
 * and artwork that arrives later is matched to the cover headers by album id. Nothing is kept here
 * between calls, so each header reflects the list as it stands when it is configured.
 */
#include "BVTracksPad.h"

#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVIndexElement.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/values/HVTimeFormatter.h"
#include "Classes/tablescreen/TVHeaderCell.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

namespace {

constexpr int kPadYearTag = -6;

}  // namespace

BVTracksPad::BVTracksPad(const std::string& title, const Value& criterion, int sortOrder)
    : BVCoverColumns<BVTracks>(title, criterion, sortOrder) {
    // Without the play-all row, table sections and list sections have the same numbers, which
    // sectionTracks() relies on when it indexes the list directly.
    setOffsetItem(false);
}

std::string BVTracksPad::totalTimeText(int seconds) {
    return HVTimeFormatter::playTimeString(seconds, HVTimeFormatter::Hours::FromAnHour);
}

// Odd tracks white; even tracks and the filler rows the screen's colour.
void BVTracksPad::willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) {
    if (isCoverTable(table)) return;
    bool track = path[1] < trackRows(path[0]);
    Color color = track && path[1] % 2 == 1 ? Color::whiteColor() : bvBackgroundColor();
    cell.setBackgroundColor(color);
    cell.contentView().setBackgroundColor(color);
    // The labels have backgrounds of their own, so they must take the row's colour too or they
    // would show as blocks on it.
    for (int tag : {kTitleTag, kArtistTag, kDurationTag}) {
        if (View* view = cell.viewWithTag(tag)) view->setBackgroundColor(color);
    }
}

std::vector<Value> BVTracksPad::sectionTracks(int section) const {
    std::vector<Value> tracks;
    // Headers can be asked for before the list is there or past its sections; both give no tracks.
    if (!list() || section < 0 || size_t(section) >= list()->indexes().size()) return tracks;
    const auto& element = list()->indexes()[size_t(section)];
    for (int row = 0; element && row < element->count(); ++row) tracks.push_back(list()->entryForRow(element->first() + row));
    return tracks;
}

Value BVTracksPad::sectionAlbumId(int section) const {
    std::vector<Value> tracks = sectionTracks(section);
    if (tracks.empty()) return Value();
    Value album = tracks.front().objectForKey("album_id");
    return album && !album.isNull() ? album : Value();
}

// ---- headers

void BVTracksPad::addContentHeaderViews(TVHeaderCell& header) {
    double width = header.bounds().width();
    // Ends 32 points from the right edge; the flexible left margin keeps it there when the header
    // widens.
    auto year = std::make_shared<Label>(Rect{width - 70, 27, 38, 20});
    year->setTag(kPadYearTag);
    year->setFont(Font::systemFontOfSize(15));
    year->setTextColor(Color::whiteColor());
    year->setBackgroundColor(Color::clear());
    year->setTextAlignment(TextAlignment::Right);
    year->setAutoresizingMask(FlexibleLeftMargin);
    header.addSubview(year);
}

void BVTracksPad::configureContentHeader(TVHeaderCell& header, int section, const std::string& title) {
    if (Label* label = headerLabel(header, kHeaderTitleTag)) label->setText(title);
    // Stays nil without an album id or a master list, so the labels below are emptied rather than
    // keeping the text of the section the header showed before.
    Value album;
    if (Value id = sectionAlbumId(section)) {
        if (std::shared_ptr<HVBaseList> master = HVAlbums::albumsMaster()) album = master->entryForID(id);
    }
    Value year = album.objectForKey("year");
    if (Label* label = headerLabel(header, kHeaderSecondTag)) label->setText(textOf(album, "artist"));
    if (Label* label = headerLabel(header, kPadYearTag))
        label->setText(year.intValue() != 0 ? year.stringValue() : std::string());
}

void BVTracksPad::configureCoverHeader(ImageView& cover, Label& songs, int section) {
    Value album = sectionAlbumId(section);
    showCover(cover, album ? HVAlbums::getArtworkWithID(album) : nullptr);
    std::vector<Value> tracks = sectionTracks(section);
    int seconds = 0;
    // Tracks lasting 185 and 200 seconds add up to 385, giving "2 Songs - 6:25".
    for (const Value& track : tracks) seconds += track.objectForKey("duration").intValue();
    songs.setText(std::to_string(tracks.size()) + " " + StringTable::text("SONGS", "Songs") + " - " +
                  totalTimeText(seconds));
}

// ---- the album's context menu from its cover

void BVTracksPad::openCoverMenu(int section) {
    Value album = sectionAlbumId(section);
    if (!album) return;  // a section without tracks names no album
    // A copy, because the album id added next must not narrow this screen's own criterion.
    Value item = criterion().isDictionary() ? criterion().copy() : Value::dictionary();
    item.setObject(album, "album_id");
    createContextMenu(item, itemType(item), Value(title()), IndexPath{section, kHeaderRow});
}

// Only the headers in this screen's own cover table: the pool holds other screens' too.
void BVTracksPad::announceImageLoaded(const std::shared_ptr<Image>& image, int, const Value& albumId) {
    std::string id = albumId.stringValue();
    forEachCoverHeader([&](int section, ImageView& cover) {
        // Ids are compared as text, so a number and a string naming the same album still match.
        Value album = sectionAlbumId(section);
        if (album && album.stringValue() == id) showCover(cover, image);
    });
}

}  // namespace hv
