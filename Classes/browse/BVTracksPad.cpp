#include "BVTracksPad.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVIndexElement.h"
#include "Classes/shell/state/StringTable.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/TVHeaderCell.h"
#include "Classes/tablescreen/UIViewHovra4iPad.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TapGestureRecognizer.h"

namespace hv {

namespace {

// The row of a header's index path: the header stands for its section.
constexpr int kPadHeaderRow = INT_MAX;
constexpr int kPadCoverRows = 4;
constexpr double kPadCoverSide = 150;
constexpr double kPadNominalTrackWidth = 320;
constexpr double kPadLongPress = 0.5;
constexpr int kPadCoverTag = -5;
constexpr int kPadSongsTag = -4;
constexpr int kPadTitleTag = -1;
constexpr int kPadArtistTag = -2;
constexpr int kPadYearTag = -6;

std::shared_ptr<DrawableImage> padHeaderBackground() {
    static auto* image =
        new std::shared_ptr<DrawableImage>(DrawableImage::imageNamed("sectionHeaderBlue50.png")->stretchableImage(1, 0));
    return *image;
}

std::shared_ptr<Label> makePadHeaderLabel(const Rect& frame, int tag, std::shared_ptr<Font> font, const Color& color,
                                          TextAlignment alignment) {
    auto label = std::make_shared<Label>(frame);
    label->setTag(tag);
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(alignment);
    return label;
}

}  // namespace

BVTracksPad::BVTracksPad(const std::string& title, const Value& criterion, int sortOrder)
    : BVTracks(title, criterion, sortOrder) {
    setOffsetItem(false);
}

BVTracksPad::~BVTracksPad() {
    if (!coverView_) return;
    coverView_->setDelegate({});
    coverView_->setDataSource({});
}

TableViewCellSeparatorStyle BVTracksPad::separatorStyle() const { return TableViewCellSeparatorStyle::None; }

std::string BVTracksPad::totalTimeText(int seconds) {
    char text[32];
    if (seconds < 3600) {
        std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    }
    return text;
}

// ---- the two columns

void BVTracksPad::loadView() {
    // The columns start laid out for a nominal width, so that the tracks'
    // column follows whatever size the container is given before it shows.
    auto container = std::make_shared<View>(Rect{0, 0, kCoverColumnWidth + kPadNominalTrackWidth, 0});
    container->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    container->setBackgroundColor(bvBackgroundColor());

    coverView_ = std::make_shared<TableView>(Rect{0, 0, kCoverColumnWidth, 0}, TableViewStyle::Plain);
    auto self = shared_from_this();
    coverView_->setDataSource(std::shared_ptr<TableViewDataSource>(self, static_cast<TableViewDataSource*>(this)));
    coverView_->setDelegate(std::shared_ptr<TableViewDelegate>(self, static_cast<TableViewDelegate*>(this)));
    coverView_->setAutoresizingMask(FlexibleHeight);
    coverView_->setAllowsSelection(false);
    coverView_->setRowHeight(bvRowHeight());
    coverView_->setSectionIndexMinimumDisplayRowCount(INT_MAX);
    coverView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    coverView_->setBackgroundColor(bvBackgroundColor());
    coverView_->setTag(kCoverTableTag);
    coverView_->setContentInset({4, 0, 0, 0});
    coverView_->setContentOffset({0, -4});
    container->addSubview(coverView_);

    auto tracks = makeTable(TableViewStyle::Plain);
    tracks->setFrame({kCoverColumnWidth, 0, kPadNominalTrackWidth, 0});
    tracks->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    tracks->setRowHeight(bvRowHeight());
    tracks->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tracks->setSectionIndexMinimumDisplayRowCount(minRowsForIndex());
    tracks->setTag(kTrackTableTag);
    tracks->setBackgroundColor(Color::clear());
    container->addSubview(tracks);
    setTableView(std::move(tracks));
    setView(std::move(container));
}

void BVTracksPad::layoutViews() {
    Rect bounds = view().bounds();
    if (bounds.width() <= kCoverColumnWidth) return;  // not sized yet: the autoresizing lays it out then
    coverView_->setFrame({0, 0, kCoverColumnWidth, bounds.height()});
    tableView().setFrame({kCoverColumnWidth, 0, bounds.width() - kCoverColumnWidth, bounds.height()});
}

void BVTracksPad::viewWillAppear(bool animated) {
    BVTracks::viewWillAppear(animated);
    coverView_->reloadData();
    layoutViews();
}

void BVTracksPad::willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) {
    layoutViews();
    tableView().reloadData();
}

// The copy's own did-scroll comes back while the flag is up and stops there.
void BVTracksPad::scrollViewDidScroll(ScrollView& scrollView) {
    if (copyingOffset_ || !coverView_ || !hasTableView()) return;
    copyingOffset_ = true;
    ScrollView& other = scrollView.tag() == kCoverTableTag ? static_cast<ScrollView&>(tableView()) : *coverView_;
    other.setContentOffset(scrollView.contentOffset());
    copyingOffset_ = false;
}

void BVTracksPad::announceListNew(HVBaseList* list) {
    BVTracks::announceListNew(list);
    if (coverView_) coverView_->reloadData();
}

// ---- rows: each section is equally high in both tables

int BVTracksPad::numberOfRowsInSection(TableView& table, int section) {
    int tracks = BVTracks::numberOfRowsInSection(table, section);
    return isCoverTable(table) ? std::max(tracks - (kPadCoverRows - 1), 0) : std::max(tracks, kMinTrackRows);
}

std::shared_ptr<TableViewCell> BVTracksPad::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    bool cover = isCoverTable(table);
    if (!cover && path[1] < BVTracks::numberOfRowsInSection(table, path[0]))
        return BVTracks::cellForRowAtIndexPath(table, path);
    std::shared_ptr<TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kEmptyCell);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, kEmptyCell);
        if (Label* detail = cell->detailTextLabel()) detail->setTextColor(Color::white(2.0 / 3));
    }
    if (Label* detail = cell->detailTextLabel()) detail->setText(cover ? std::to_string(path[1] + kPadCoverRows) : "");
    return cell;
}

void BVTracksPad::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    if (isCoverTable(table) || path[1] >= BVTracks::numberOfRowsInSection(table, path[0])) return;
    BVTracks::didSelectRowAtIndexPath(table, path);
}

// Odd tracks white; even tracks and the filler rows the screen's colour.
void BVTracksPad::willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) {
    if (isCoverTable(table)) return;
    bool track = path[1] < BVTracks::numberOfRowsInSection(table, path[0]);
    Color color = track && path[1] % 2 == 1 ? Color::whiteColor() : bvBackgroundColor();
    cell.setBackgroundColor(color);
    cell.contentView().setBackgroundColor(color);
    for (int tag : {kTitleTag, kArtistTag, kDurationTag}) {
        if (View* view = cell.viewWithTag(tag)) view->setBackgroundColor(color);
    }
}

std::vector<Value> BVTracksPad::sectionTracks(int section) const {
    std::vector<Value> tracks;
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

// ---- headers: the album's cover in the left table, its bar in the right

double BVTracksPad::heightForHeaderInSection(TableView& table, int section) {
    if (titleForHeaderInSection(tableView(), section).empty()) return 0;
    return isCoverTable(table) ? kPadCoverRows * bvRowHeight() : bvRowHeight();
}

// The pools are shared by every screen: a header showing in another table stays there.
std::shared_ptr<View> BVTracksPad::viewForHeaderInSection(TableView& table, int section) {
    std::string title = titleForHeaderInSection(tableView(), section);
    if (title.empty()) return nullptr;
    bool cover = isCoverTable(table);
    const char* identifier = cover ? kCoverHeader : kContentHeader;
    TVHeaderCell::reuseCellsWithIdentifier(identifier, &table);
    TVHeaderCell* found = TVHeaderCell::findHeaderWithCellIdentifier(identifier, section);
    std::shared_ptr<TVHeaderCell> header =
        found && found->superview() == &table ? std::static_pointer_cast<TVHeaderCell>(found->shared_from_this())
                                              : TVHeaderCell::dequeueReusableCellWithIdentifier(identifier);
    if (!header) header = cover ? createCoverHeader() : createContentHeader();
    header->setTag(section);
    if (cover) {
        configureCoverHeader(*header, section);
    } else {
        configureContentHeader(*header, section, title);
    }
    return header;
}

std::shared_ptr<TVHeaderCell> BVTracksPad::createCoverHeader() {
    auto header = TVHeaderCell::initWithFrame({0, 0, kCoverColumnWidth, kPadCoverRows * bvRowHeight()}, kCoverHeader);
    header->setBackgroundColor(bvBackgroundColor().withAlpha(0.8));
    header->layer().shouldRasterize = true;
    auto songs = makePadHeaderLabel({6, 154, kPadCoverSide, 15}, kPadSongsTag, Font::systemFontOfSize(13),
                                    Color::black(), TextAlignment::Center);
    songs->setAdjustsFontSizeToFitWidth(true);
    songs->setMinimumFontSize(10);
    header->addSubview(songs);
    auto cover = std::make_shared<ImageView>(Rect{6, 0, kPadCoverSide, kPadCoverSide});
    cover->setTag(kPadCoverTag);
    cover->setContentMode(ContentMode::ScaleAspectFit);
    header->addSubview(cover);
    return header;
}

std::shared_ptr<TVHeaderCell> BVTracksPad::createContentHeader() {
    double height = bvRowHeight();
    auto header = TVHeaderCell::initWithFrame({0, 0, kCoverColumnWidth, height}, kContentHeader);
    double width = header->bounds().width();
    auto background = std::make_shared<ImageView>(padHeaderBackground());
    background->setFrame({0, -1, width, height + 1});
    background->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    header->addSubview(background);
    auto title = makePadHeaderLabel({10, 5, width - 32, 22}, kPadTitleTag, Font::boldSystemFontOfSize(18),
                                    Color::whiteColor(), TextAlignment::Left);
    title->setAdjustsFontSizeToFitWidth(true);
    title->setMinimumFontSize(14);
    title->setAutoresizingMask(FlexibleWidth);
    header->addSubview(title);
    auto artist = makePadHeaderLabel({10, 27, width - 70, 20}, kPadArtistTag, Font::systemFontOfSize(15),
                                     Color::whiteColor(), TextAlignment::Left);
    artist->setAdjustsFontSizeToFitWidth(true);
    artist->setMinimumFontSize(14);
    artist->setAutoresizingMask(FlexibleWidth);
    header->addSubview(artist);
    auto year = makePadHeaderLabel({width - 70, 27, 38, 20}, kPadYearTag, Font::systemFontOfSize(15),
                                   Color::whiteColor(), TextAlignment::Right);
    year->setAutoresizingMask(FlexibleLeftMargin);
    header->addSubview(year);
    header->layer().shouldRasterize = true;
    header->setContentMode(ContentMode::ScaleToFill);
    return header;
}

void BVTracksPad::configureContentHeader(TVHeaderCell& header, int section, const std::string& title) {
    if (auto* label = dynamic_cast<Label*>(header.viewWithTag(kPadTitleTag))) label->setText(title);
    Value album;
    if (Value id = sectionAlbumId(section)) {
        if (std::shared_ptr<HVBaseList> master = HVAlbums::albumsMaster()) album = master->entryForID(id);
    }
    Value year = album.objectForKey("year");
    if (auto* label = dynamic_cast<Label*>(header.viewWithTag(kPadArtistTag))) label->setText(textOf(album, "artist"));
    if (auto* label = dynamic_cast<Label*>(header.viewWithTag(kPadYearTag)))
        label->setText(year.intValue() != 0 ? year.stringValue() : std::string());
}

// A pooled header may have served another screen: its recognisers are
// replaced by this screen's.
void BVTracksPad::configureCoverHeader(TVHeaderCell& header, int section) {
    auto* cover = dynamic_cast<ImageView*>(header.viewWithTag(kPadCoverTag));
    if (!cover) return;
    if (TapGestureRecognizer* tap = tapGestureRecognizer(*cover)) cover->removeGestureRecognizer(tap);
    if (LongPressGestureRecognizer* press = longPressGestureRecognizer(*cover)) cover->removeGestureRecognizer(press);
    std::weak_ptr<ViewController> self = weak_from_this();
    auto play = [self](GestureRecognizer& recognizer) {
        if (auto screen = self.lock()) static_cast<BVTracksPad&>(*screen).headerPlay(recognizer);
    };
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addTarget(play);
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->setMinimumPressDuration(kPadLongPress);
    press->addTarget(play);
    tap->requireToFail(press);
    cover->addGestureRecognizer(press);
    cover->addGestureRecognizer(tap);
    cover->setUserInteractionEnabled(true);

    Value album = sectionAlbumId(section);
    std::shared_ptr<Image> image = album ? HVAlbums::getArtworkWithID(album) : nullptr;
    cover->setImage(drawable(image));
    createShadowForCover(*cover, image);

    std::vector<Value> tracks = sectionTracks(section);
    int seconds = 0;
    for (const Value& track : tracks) seconds += track.objectForKey("duration").intValue();
    if (auto* songs = dynamic_cast<Label*>(header.viewWithTag(kPadSongsTag))) {
        songs->setText(std::to_string(tracks.size()) + " " + StringTable::text("SONGS", "Songs") + " - " +
                       totalTimeText(seconds));
    }
}

// The shadow follows the picture, not the square it is fitted into.
void BVTracksPad::createShadowForCover(ImageView& cover, const std::shared_ptr<Image>& image) {
    Rect bounds = cover.bounds();
    Rect shape = bounds;
    if (image && image->width() > 0 && image->height() > 0) {
        double w = image->width();
        double h = image->height();
        if (w > h) {
            shape.size.height = h * bounds.width() / w;
            shape.origin.y = bounds.minY() + (bounds.height() - shape.height()) / 2;
        } else if (h > w) {
            shape.size.width = w * bounds.height() / h;
            shape.origin.x = bounds.minX() + (bounds.width() - shape.width()) / 2;
        }
    }
    LayerStyle& layer = cover.layer();
    layer.shadowOpacity = 1.0;
    layer.shadowOffset = {0, 2};
    layer.shadowRadius = 3.0;
    layer.shadowPath = shape;
    cover.setNeedsDisplay();
}

// ---- the album's context menu from its cover

void BVTracksPad::headerPlay(GestureRecognizer& recognizer) {
    if (!currentPlayer() || !recognizer.view()) return;
    View& cover = *recognizer.view();
    if (dynamic_cast<LongPressGestureRecognizer*>(&recognizer)) {
        if (recognizer.state() != GestureState::Began) return;
        if (TapGestureRecognizer* tap = tapGestureRecognizer(cover)) tap->reset();
    } else if (LongPressGestureRecognizer* press = longPressGestureRecognizer(cover)) {
        press->reset();
    }
    View* header = cover.superview();
    int section = header ? header->tag() : -1;
    if (section < 0 || section >= numberOfSectionsInTableView(tableView())) return;
    Value album = sectionAlbumId(section);
    if (!album) return;
    Value item = criterion().isDictionary() ? criterion().copy() : Value::dictionary();
    item.setObject(album, "album_id");
    createContextMenu(item, itemType(item), Value(title()), IndexPath{section, kPadHeaderRow});
}

void BVTracksPad::showContextMenu(const std::shared_ptr<ViewController>& menu, const std::optional<IndexPath>& path) {
    if (!menu) return;
    if (!path || (*path)[1] != kPadHeaderRow) return BVTracks::showContextMenu(menu, path);
    View* header = coverView_ ? coverView_->headerViewForSection((*path)[0]) : nullptr;
    if (!header) return;
    View* cover = header->viewWithTag(kPadCoverTag);
    presentContextMenu(menu, cover ? cover->frame() : header->bounds(), *header, PopoverArrowLeft);
}

// Only the headers in this screen's own cover table: the pool holds other screens' too.
void BVTracksPad::announceImageLoaded(const std::shared_ptr<Image>& image, int, const Value& albumId) {
    const TVHeaderCell::Pool* headers = TVHeaderCell::usedHeadersForCellIdentifier(kCoverHeader);
    if (!headers || !coverView_) return;
    std::string id = albumId.stringValue();
    for (const auto& header : *headers) {
        if (header->superview() != coverView_.get()) continue;
        Value album = sectionAlbumId(header->tag());
        auto* cover = dynamic_cast<ImageView*>(header->viewWithTag(kPadCoverTag));
        if (!album || album.stringValue() != id || !cover) continue;
        cover->setImage(drawable(image));
        createShadowForCover(*cover, image);
    }
}

}  // namespace hv
