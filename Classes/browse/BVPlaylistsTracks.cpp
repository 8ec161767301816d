/*
 * Playlist tracks are drawn in tall rows with a cover, and covers that arrive late are put into
 * the rows already on screen. A cell gets its extra views once, finds them again by tag, and is
 * filled by configureCell, which ends in showArtwork. Later images come through
 * announceImageLoaded, which goes over the visible cells and matches them by album id or by URL.
 * When offsetItem() is set, section 0 holds a special row, which filling, image matching and
 * tapping sort out before they look up a track.
 */
#include "BVPlaylistsTracks.h"

#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVPlaylistTracks.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/views/HVImageControl.h"
#include "Platform/Net/URL.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

namespace {

constexpr int kPlaylistShortList = 50;

// Handed to the BVTracks constructor as its list factory, so the shared track screen works on
// HVPlaylistTracks here.
std::shared_ptr<HVBaseList> makePlaylistTracks(const Value& criterion, int sort, const void* target,
                                               HVBaseList::ListAction action, int capacity) {
    return HVBaseList::initWithCriterion<HVPlaylistTracks>(criterion, sort, target, std::move(action), capacity);
}

// A row's artwork URL made absolute against the current server; "" for none.
std::string playlistArtworkURL(const Value& track) {
    Value url = track.objectForKey("artwork_url");
    HVServer* server = HVServer::currentServer();
    // Without a server there is no base address to resolve against, so the row counts as having no
    // artwork URL.
    if (!url.isString() || url.string().empty() || !server) return {};
    std::optional<URL> absolute = URL::create(url.string(), server->baseURL());
    return absolute ? absolute->absoluteString() : std::string();
}

// A field may be present and still hold null; both cases count as having no value.
bool playlistHasValue(const Value& value) { return value && !value.isNull(); }

}  // namespace

BVPlaylistsTracks::BVPlaylistsTracks(const std::string& title, const Value& criterion, int sortOrder)
    : BVTracks(title, criterion, sortOrder, &makePlaylistTracks, false) {}

std::string BVPlaylistsTracks::getAlbumElementForIndexPath(const IndexPath& path) {
    Value album = trackAt(path).objectForKey("album_id");
    return playlistHasValue(album) ? "album_id:" + album.stringValue() : std::string();
}

std::string BVPlaylistsTracks::titleForHeaderInSection(TableView& table, int section) {
    if (offsetItem() && section == 0) return {};
    // k is the section number without the special row. With that row, table section 1 gives k = 0
    // and carries the playlist's title. Later sections have headers only above 50 tracks, and
    // BVTracks is given the table's own section number, not k.
    int k = offsetItem() ? section - 1 : section;
    if (k == 0) return title();
    if (count() <= kPlaylistShortList) return {};
    return BVTracks::titleForHeaderInSection(table, section);
}

std::shared_ptr<TableViewCell> BVPlaylistsTracks::tableviewCellWithReuseIdentifier(const std::string& identifier) {
    std::shared_ptr<TableViewCell> cell = BVTracks::tableviewCellWithReuseIdentifier(identifier);
    // The 75-point cover fits the 76-point row with one point to spare.
    auto artwork = std::make_shared<HVImageControl>(Rect{0, 0, 75, 75});
    artwork->setTag(kArtworkTag);
    // Touches on the cover are left to the row, so a tap there selects the track like a tap on the
    // text.
    artwork->setUserInteractionEnabled(false);
    cell->contentView().addSubview(artwork);
    if (auto* title = dynamic_cast<Label*>(cell->viewWithTag(kTitleTag))) title->setFont(Font::boldSystemFontOfSize(15));
    double w = tableView().bounds().size.width;
    auto album = std::make_shared<Label>(Rect{85, 49, w - 145, 16});
    album->setTag(kAlbumTag);
    album->setFont(Font::systemFontOfSize(13));
    album->setLineBreakMode(LineBreakMode::MiddleTruncation);
    album->setTextColor(Color::black());
    album->setHighlightedTextColor(Color::whiteColor());
    album->setBackgroundColor(bvBackgroundColor());
    album->setOpaque(true);
    cell->contentView().addSubview(album);
    return cell;
}

void BVPlaylistsTracks::configureCell(TableViewCell& cell, const IndexPath& path) {
    if (offsetItem() && path[0] == 0) return configureSpecialCell(cell, path);
    Value track = trackAt(path);
    // Frames are set anew at each filling, because a reused cell may date from another table
    // width. On a 320-point table the artist label ends at 85 + 175 = 260, where the duration
    // starts when there is no index; with an index the duration starts at 250.
    double w = tableView().bounds().size.width;
    if (Label* label = placeLabel(cell, kTitleTag, {85, 6, w - 100, 26})) label->setText(textOf(track, "title"));
    cell.setAccessibilityLabel(textOf(track, "title"));
    if (Label* label = placeLabel(cell, kArtistTag, {85, 31, w - 145, 16})) label->setText(textOf(track, "artist"));
    if (Label* label = placeLabel(cell, kAlbumTag, {85, 49, w - 145, 16})) label->setText(textOf(track, "album"));
    if (Label* label = placeLabel(cell, kDurationTag, {w - (withoutIndex() ? 60 : 70), 31, 50, 16}))
        label->setText(durationText(track.objectForKey("duration")));
    cell.setTag(0);
    showArtwork(cell, track);
}

// A row is matched to an arriving cover by its own album id as text, never
// by the cell's tag: a row without an album would take any cover whose id
// reads as 0. A row without artwork shows none, whatever the cell showed before.
void BVPlaylistsTracks::showArtwork(TableViewCell& cell, const Value& track) {
    auto* artwork = dynamic_cast<HVImageControl*>(cell.viewWithTag(kArtworkTag));
    Value album = track.objectForKey("album_id");
    std::shared_ptr<Image> image;
    // The album id comes first; the URL is looked at only when the row has no album id.
    if (playlistHasValue(album)) {
        image = HVAlbums::getArtworkWithID(album);
    } else if (std::string url = playlistArtworkURL(track); !url.empty()) {
        image = HVAlbums::getArtworkWithIDorURL(Value(url), true);
    }
    // Set even when no image was found, since this is what removes the cover of the row the cell
    // showed before.
    if (artwork) artwork->setImage(drawable(image));
}

// Odd list rows white, the others (the special row counting as odd) the
// screen's colour.
void BVPlaylistsTracks::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& path) {
    int row = listRowOf(path);
    // The special row is tested by itself because -1 % 2 is -1 in C++, not 1. List row 0 gets the
    // screen's colour, row 1 white.
    Color color = row == -1 || row % 2 == 1 ? Color::whiteColor() : bvBackgroundColor();
    cell.setBackgroundColor(color);
    cell.contentView().setBackgroundColor(color);
    // The labels have backgrounds of their own and would stand out as blocks if only the cell were
    // coloured.
    for (int tag : {kTitleTag, kArtistTag, kAlbumTag, kDurationTag}) {
        if (View* view = cell.viewWithTag(tag)) view->setBackgroundColor(color);
    }
}

// A cover reaches the rows of its album, an image loaded from a URL (row
// -1) the rows whose artwork URL it is.
void BVPlaylistsTracks::announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) {
    if (!hasTableView()) return;
    std::string id = albumId.stringValue();
    for (TableViewCell* cell : tableView().visibleCells()) {
        std::optional<IndexPath> path = tableView().indexPathForCell(*cell);
        // A cell without a path can no longer be tied to a row, and the special row has no track.
        if (!path || (offsetItem() && (*path)[0] == 0)) continue;
        Value track = trackAt(*path);
        bool match = false;
        if (row == -1) {
            Value url = track.objectForKey("artwork_url");
            // Here the id is the loaded address, while the track may hold just its relative end,
            // so the ends are compared: an id ending in "music/7/cover.jpg" matches that artwork
            // URL. The size test keeps the unsigned subtraction from wrapping, and an empty URL is
            // ruled out because it would match any address.
            match = url.isString() && !url.string().empty() && id.size() >= url.string().size() &&
                    id.compare(id.size() - url.string().size(), std::string::npos, url.string()) == 0;
        } else {
            Value album = track.objectForKey("album_id");
            // Compared as text, so a numeric 12 and the string "12" are the same album.
            match = playlistHasValue(album) && album.stringValue() == id;
        }
        auto* artwork = dynamic_cast<HVImageControl*>(cell->viewWithTag(kArtworkTag));
        if (match && artwork) artwork->setImage(drawable(image));
    }
}

void BVPlaylistsTracks::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    if (offsetItem() && path[0] == 0) return specialItemActionForIndexPath(path);
    HVPlayer* player = currentPlayer();
    int row = listRowOf(path);
    // The whole playlist is loaded from this row when the player plays other tracks too and the
    // mode is "load". With no player, another mode or no list row, just the tapped item is
    // handled.
    if (player && player->playothertracks() && playMode().stringValue() == "load" && row != -1)
        return loadFrom(criterion(), row);
    singleItemPlayWithIndexPath(path);
}

}  // namespace hv
