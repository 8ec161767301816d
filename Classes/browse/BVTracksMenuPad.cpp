/*
 * Shows a tracks menu whose section headers carry the parent item's cover beside the title and
 * song count. lookUpCover picks the cover's source, keeps it in coverPath_ and asks HVAlbums for
 * the artwork. When an image is announced later, coverElements hands coverPath_ to SBCellBase's
 * matching, and a match is drawn into the cover headers. coverPath_ must therefore hold the source
 * in the form the announcement will use.
 */
#include "BVTracksMenuPad.h"

#include "Classes/cells/SBCellBase.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/tablescreen/TVHeaderCell.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

namespace hv {

namespace {

constexpr double kTracksMenuPadOneLineTitle = 42;
constexpr double kTracksMenuPadTwoLineTitle = 22;

// "icon-id" wins over "icon"; a missing or null entry is passed over, and fields that are no
// dictionary give nil.
Value BVTracksMenuPadFirstSource(const Value& fields) {
    if (!fields.isDictionary()) return Value();
    for (const char* key : {"icon-id", "icon"})
        if (Value source = fields[key]; source && !source.isNull()) return source;
    return Value();
}

}  // namespace

Value BVTracksMenuPad::coverSource() const {
    Value own = BVTracksMenuPadFirstSource(parentItem());
    return own ? own : BVTracksMenuPadFirstSource(windowFields());
}

// A track whose artwork is the album's cover beside it shows none of its own.
std::string BVTracksMenuPad::findCellIdentifierForIndexPath(const IndexPath& path) {
    std::string identifier = BVTracksMenu::findCellIdentifierForIndexPath(path);
    // Only the image cell is replaced, so the special row and other kinds keep their identifier.
    // The sources are compared as text, which lets an id match whether it came as a number or a
    // string.
    if (identifier != "SBCellImage") return identifier;
    Value source = BVTracksMenuPadFirstSource(itemAt(path));
    Value cover = coverSource();
    if (path[0] == 0 && source && cover && source.stringValue() == cover.stringValue()) return "SBCellBase";
    return "SBCellSmallImage";
}

// ---- headers: every section shows the parent item's cover

std::shared_ptr<Image> BVTracksMenuPad::lookUpCover() {
    coverPath_ = coverSource();
    // The source may already be an image, which needs no loading and no later match.
    if (auto image = coverPath_.objectAs<Image>()) return image;
    if (!coverPath_.isString() && !coverPath_.isNumber()) return nullptr;
    setImageLoader(true);
    bool isLink = coverPath_.isString() && coverPath_.string().find('/') != std::string::npos;
    // A source without a slash is an id. For "23" the parent's album_id or album parameter is
    // tried first, then the album known for track 23, and last the link "/music/23/cover.png".
    if (!isLink) {
        Value params = parentItem()["params"];
        for (const char* key : {"album_id", "album"}) {
            if (Value album = params.isDictionary() ? params[key] : Value(); album && !album.isNull())
                return HVAlbums::getArtworkWithID(album);
        }
        if (Value album = HVAlbums::getAlbum4Track(coverPath_); album && !album.isNull())
            return HVAlbums::getArtworkWithID(album);
    }
    std::string link =
        SBCellBase::resolvedOnServer(isLink ? coverPath_.string() : "/music/" + coverPath_.stringValue() + "/cover.png");
    if (link.empty()) return nullptr;
    // From here the cover waits for the resolved link instead of the raw source, so that
    // isCoverImage can match the announcement of a linked image.
    coverPath_ = Value(link);
    return HVAlbums::getArtworkWithIDorURL(coverPath_, true, true, true);
}

void BVTracksMenuPad::configureCoverHeader(ImageView& cover, Label& songs, int) {
    // The lookup may give no image yet; showArrivedCover fills the header in later.
    showCover(cover, lookUpCover());
    HVMenu* menu = menuList();
    songs.setText(std::to_string(menu ? menu->playableTracks() : 0) + " " + StringTable::text("SONGS", "Songs"));
}

// A title of two lines fills both lines of the bar; one line may wrap over both.
void BVTracksMenuPad::configureContentHeader(TVHeaderCell& header, int, const std::string& title) {
    Label* first = headerLabel(header, kHeaderTitleTag);
    Label* second = headerLabel(header, kHeaderSecondTag);
    if (!first || !second) return;
    // "A\nB" gives two labels of one line, the first 22 high; "A" alone gives a first label 42
    // high that may wrap, with the second hidden. Lines after the second are not shown. Text and
    // hidden state are set in both cases, so a header used before keeps nothing of its old title.
    std::vector<std::string> lines = SBCellBase::splitLines(title);
    bool twoLines = lines.size() >= 2;
    Rect frame = first->frame();
    frame.size.height = twoLines ? kTracksMenuPadTwoLineTitle : kTracksMenuPadOneLineTitle;
    first->setFrame(frame);
    first->setText(lines.empty() ? std::string() : lines[0]);
    first->setHidden(false);
    first->setNumberOfLines(twoLines ? 1 : 0);
    first->setLineBreakMode(twoLines ? LineBreakMode::MiddleTruncation : LineBreakMode::WordWrap);
    second->setText(twoLines ? lines[1] : std::string());
    second->setHidden(!twoLines);
}

// kHeaderRow stands in the path where a track's row would be, as the menu belongs to the header.
void BVTracksMenuPad::openCoverMenu(int section) { createContextMenu(parentItem(), IndexPath{section, kHeaderRow}, false); }

// ---- covers arriving: every header of this screen showing the cover takes it

// The cover waits for its artwork as a menu cell waits for a row's: by the
// whole track or album id ("23" never takes the cover of "1123"), a link by
// its end.
SBCElementContainer BVTracksMenuPad::coverElements() const {
    SBCElementContainer cover;
    cover.dataset = parentItem();
    cover.imagePath = coverPath_;
    return cover;
}

bool BVTracksMenuPad::isCoverTrackImage(const Value& trackId) const {
    return SBCellBase::awaitsTrackImage(coverElements(), trackId);
}

bool BVTracksMenuPad::isCoverImage(int row, const Value& albumId) const {
    // With row -1 the albumId argument is matched as a link; with other rows it is matched as an
    // album id.
    if (row == -1) return SBCellBase::awaitsLinkedImage(coverElements(), albumId);
    return SBCellBase::awaitsAlbumImage(coverElements(), albumId);
}

void BVTracksMenuPad::showArrivedCover(const std::shared_ptr<Image>& image) {
    forEachCoverHeader([&](int, ImageView& cover) { showCover(cover, image); });
}

void BVTracksMenuPad::announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) {
    // The base class gets the announcement whether or not the cover took the image, because rows
    // may be waiting for the same artwork.
    if (isCoverImage(row, albumId)) showArrivedCover(image);
    BVTracksMenu::announceImageLoaded(image, row, albumId);
}

void BVTracksMenuPad::announceTrackImageLoaded(const std::shared_ptr<Image>& image, const Value& trackId,
                                               const Value& albumId) {
    if (isCoverTrackImage(trackId)) showArrivedCover(image);
    BVTracksMenu::announceTrackImageLoaded(image, trackId, albumId);
}

}  // namespace hv
