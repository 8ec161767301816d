/*
 * Lays out two tables side by side, covers on the left and tracks on the right, and keeps them
 * scrolling as one. Both ask this class for rows, heights and headers, and the answers depend on
 * which table is asking; real track rows are passed on to the base screen. The tables stay level
 * because a titled section is given the same number of row heights in both. Headers come from
 * pools shared between screens, so a header taken from there is tagged and has its gestures bound
 * again before use.
 */
#include "BVCoverColumns.h"

#include <algorithm>

#include "BVTracks.h"
#include "BVTracksMenu.h"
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
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TapGestureRecognizer.h"

namespace hv {

namespace {

// Height of the cover's header, counted in rows. numberOfRowsInSection subtracts it and
// heightForHeaderInSection multiplies by it, so a change shifts both tables.
constexpr int kCoverColumnsCoverRows = 4;
constexpr double kCoverColumnsCoverSide = 150;
constexpr double kCoverColumnsNominalTrackWidth = 320;
constexpr double kCoverColumnsLongPress = 0.5;

std::shared_ptr<DrawableImage> coverColumnsBarImage() {
    static auto* image = new std::shared_ptr<DrawableImage>(
        DrawableImage::imageNamed("sectionHeaderBlue50.png")->stretchableImage(1, 0));
    return *image;
}

std::shared_ptr<Label> makeCoverColumnsLabel(const Rect& frame, int tag, std::shared_ptr<Font> font,
                                             const Color& color, TextAlignment alignment) {
    auto label = std::make_shared<Label>(frame);
    label->setTag(tag);
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(alignment);
    return label;
}

// The shadow follows the picture, not the square it is fitted into.
void castCoverColumnsShadow(ImageView& cover, const std::shared_ptr<Image>& image) {
    Rect bounds = cover.bounds();
    Rect shape = bounds;
    // Without a picture, or with a side of zero, the shadow takes the whole square, which also
    // avoids a division by zero. A picture of 600 by 300 in a square of 150 gets a height of 300 *
    // 150 / 600 = 75 and starts (150 - 75) / 2 = 37.5 below the top.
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

}  // namespace

// The cover table is shared with the view tree and may outlive the screen, so it must stop calling
// it. It is null when loadView never ran.
template <class Base>
BVCoverColumns<Base>::~BVCoverColumns() {
    if (!coverView_) return;
    coverView_->setDelegate({});
    coverView_->setDataSource({});
}

// ---- the two columns

template <class Base>
void BVCoverColumns<Base>::loadView() {
    // The columns start laid out for a nominal width, so that the tracks'
    // column follows whatever size the container is given before it shows.
    auto container = std::make_shared<View>(Rect{0, 0, kCoverColumnWidth + kCoverColumnsNominalTrackWidth, 0});
    container->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    container->setBackgroundColor(this->bvBackgroundColor());

    coverView_ = std::make_shared<TableView>(Rect{0, 0, kCoverColumnWidth, 0}, TableViewStyle::Plain);
    // These pointers share ownership with the screen itself but point at its data source and
    // delegate parts. shared_from_this needs a screen already held by a shared_ptr, so the view
    // cannot be loaded from the constructor.
    auto self = this->shared_from_this();
    coverView_->setDataSource(std::shared_ptr<TableViewDataSource>(self, static_cast<TableViewDataSource*>(this)));
    coverView_->setDelegate(std::shared_ptr<TableViewDelegate>(self, static_cast<TableViewDelegate*>(this)));
    // Only the height is flexible: the cover column keeps its width and the tracks take whatever
    // is gained or lost.
    coverView_->setAutoresizingMask(FlexibleHeight);
    coverView_->setAllowsSelection(false);
    coverView_->setRowHeight(bvRowHeight());
    // No list reaches this count, so the left table shows no section index; the right one has it.
    coverView_->setSectionIndexMinimumDisplayRowCount(INT_MAX);
    coverView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    coverView_->setBackgroundColor(this->bvBackgroundColor());
    coverView_->setTag(kCoverTableTag);
    coverView_->setContentInset({4, 0, 0, 0});
    // Scrolls back by the height of the inset, so the 4 free points show above the first cover
    // from the start.
    coverView_->setContentOffset({0, -4});
    container->addSubview(coverView_);

    auto tracks = this->makeTable(TableViewStyle::Plain);
    tracks->setFrame({kCoverColumnWidth, 0, kCoverColumnsNominalTrackWidth, 0});
    tracks->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    tracks->setRowHeight(bvRowHeight());
    tracks->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tracks->setSectionIndexMinimumDisplayRowCount(this->minRowsForIndex());
    tracks->setTag(kTrackTableTag);
    // Lets the container's background colour show through.
    tracks->setBackgroundColor(Color::clear());
    container->addSubview(tracks);
    this->setTableView(std::move(tracks));
    this->setView(std::move(container));
}

// Gives both tables the full height, so that equal scroll offsets show the same rows side by side.
template <class Base>
void BVCoverColumns<Base>::layoutViews() {
    Rect bounds = this->view().bounds();
    if (bounds.width() <= kCoverColumnWidth) return;  // not sized yet: the autoresizing lays it out then
    coverView_->setFrame({0, 0, kCoverColumnWidth, bounds.height()});
    this->tableView().setFrame({kCoverColumnWidth, 0, bounds.width() - kCoverColumnWidth, bounds.height()});
}

// The covers are reloaded after the base screen has done its part, and the frames are set last.
// coverView_ is used unchecked here, so loadView must have run.
template <class Base>
void BVCoverColumns<Base>::viewWillAppear(bool animated) {
    Base::viewWillAppear(animated);
    coverView_->reloadData();
    layoutViews();
}

// Only the widths change with the rotation, and that concerns the track table alone, so the cover
// table is not reloaded.
template <class Base>
void BVCoverColumns<Base>::willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) {
    layoutViews();
    this->tableView().reloadData();
}

// The copy's own did-scroll comes back while the flag is up and stops there.
template <class Base>
void BVCoverColumns<Base>::scrollViewDidScroll(ScrollView& scrollView) {
    if (copyingOffset_ || !coverView_ || !this->hasTableView()) return;
    copyingOffset_ = true;
    // A scroll view without the cover table's tag counts as the track table, so the tag set in
    // loadView decides the direction of the copy.
    ScrollView& other =
        scrollView.tag() == kCoverTableTag ? static_cast<ScrollView&>(this->tableView()) : *coverView_;
    other.setContentOffset(scrollView.contentOffset());
    copyingOffset_ = false;
}

// A list can arrive before the view is loaded, hence the check. The base screen goes first so that
// the covers are counted from the new list.
template <class Base>
void BVCoverColumns<Base>::announceListNew(HVBaseList* list) {
    Base::announceListNew(list);
    if (coverView_) coverView_->reloadData();
}

// ---- rows: each section is equally high in both tables

template <class Base>
int BVCoverColumns<Base>::numberOfRowsInSection(TableView& table, int section) {
    // With a title, 10 tracks give the left table a header of 4 rows plus 10 - 3 = 7 rows, and the
    // right one a header of 1 row plus 10, so 11 each. A section of fewer than 3 tracks has no
    // rows on the left, only the 4 of its header, and matches only while kMinTrackRows is
    // kCoverColumnsCoverRows - 1, that is 3.
    int tracks = trackRows(section);
    return isCoverTable(table) ? std::max(tracks - (kCoverColumnsCoverRows - 1), 0) : std::max(tracks, kMinTrackRows);
}

// Rows of the cover table and the filler rows below a short track list share one kind of plain
// cell. They must not reach the base screen, which would look for a track that does not exist:
// with 1 track, row 0 goes there and rows 1 and up stay here.
template <class Base>
std::shared_ptr<TableViewCell> BVCoverColumns<Base>::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    bool cover = isCoverTable(table);
    if (!cover && path[1] < trackRows(path[0])) return Base::cellForRowAtIndexPath(table, path);
    std::shared_ptr<TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kEmptyCell);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, kEmptyCell);
        if (Label* detail = cell->detailTextLabel()) detail->setTextColor(Color::white(2.0 / 3));
    }
    // Written on each use, with "" for a filler row, because a reused cell still carries its last
    // text.
    if (Label* detail = cell->detailTextLabel()) detail->setText(cover ? coverRowText(path[1]) : "");
    return cell;
}

// Filler rows have no track behind them, so a tap on one ends here.
template <class Base>
void BVCoverColumns<Base>::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    if (isCoverTable(table) || path[1] >= trackRows(path[0])) return;
    Base::didSelectRowAtIndexPath(table, path);
}

template <class Base>
void BVCoverColumns<Base>::willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) {
    if (!isCoverTable(table)) Base::willDisplayCell(table, cell, path);
}

// Rows of their own heights would part the tables' sections.
template <class Base>
double BVCoverColumns<Base>::heightForRowAtIndexPath(TableView& table, const IndexPath& path) {
    if (isCoverTable(table) || path[1] >= trackRows(path[0])) return bvRowHeight();
    return Base::heightForRowAtIndexPath(table, path);
}

// ---- headers: the cover in the left table, the bar in the right

template <class Base>
double BVCoverColumns<Base>::heightForHeaderInSection(TableView& table, int section) {
    // The title is asked for the track table whichever table wants to know, so both have a header
    // for a section or neither has. A height of 0 goes with the null view from
    // viewForHeaderInSection.
    if (this->titleForHeaderInSection(this->tableView(), section).empty()) return 0;
    return isCoverTable(table) ? kCoverColumnsCoverRows * bvRowHeight() : bvRowHeight();
}

// The pools are shared by every screen: a header showing in another table stays there.
template <class Base>
std::shared_ptr<View> BVCoverColumns<Base>::viewForHeaderInSection(TableView& table, int section) {
    std::string title = this->titleForHeaderInSection(this->tableView(), section);
    if (title.empty()) return nullptr;
    bool cover = isCoverTable(table);
    const char* identifier = cover ? coverHeaderIdentifier() : contentHeaderIdentifier();
    TVHeaderCell::reuseCellsWithIdentifier(identifier, &table);
    TVHeaderCell* found = TVHeaderCell::findHeaderWithCellIdentifier(identifier, section);
    // Three sources are tried in turn: the header this table already shows for the section, a free
    // one from the pool, and a new one. One found under another table is left alone, as taking it
    // would pull it off that screen.
    std::shared_ptr<TVHeaderCell> header =
        found && found->superview() == &table ? std::static_pointer_cast<TVHeaderCell>(found->shared_from_this())
                                              : TVHeaderCell::dequeueReusableCellWithIdentifier(identifier);
    if (!header) header = cover ? createCoverHeader() : createContentHeader();
    // The tag is how headerPlay and forEachCoverHeader get from a header back to its section, so
    // it has to be renewed whenever a header is reused.
    header->setTag(section);
    if (!cover) {
        configureContentHeader(*header, section, title);
        return header;
    }
    auto* image = dynamic_cast<ImageView*>(header->viewWithTag(kCoverTag));
    Label* songs = headerLabel(*header, kSongsTag);
    if (image && songs) {
        // A pooled header may still call the screen that used it before, so its gestures are bound
        // to this one before it is filled.
        takeCoverGestures(*image);
        configureCoverHeader(*image, *songs, section);
    }
    return header;
}

// The cover takes the points 0 to 150 and the song label 154 to 169, so 4 rows must be at least
// 169 high, which means a row height of 42.25 or more. Rasterizing lets the layer reuse a drawn
// bitmap, shadow included, while scrolling.
template <class Base>
std::shared_ptr<TVHeaderCell> BVCoverColumns<Base>::createCoverHeader() {
    auto header = TVHeaderCell::initWithFrame({0, 0, kCoverColumnWidth, kCoverColumnsCoverRows * bvRowHeight()},
                                              coverHeaderIdentifier());
    header->setBackgroundColor(this->bvBackgroundColor().withAlpha(0.8));
    header->layer().shouldRasterize = true;
    auto songs = makeCoverColumnsLabel({6, 154, kCoverColumnsCoverSide, 15}, kSongsTag, Font::systemFontOfSize(13),
                                       Color::black(), TextAlignment::Center);
    songs->setShadowColor(Color::lightGray());
    songs->setShadowOffset({0, 1});
    songs->setAdjustsFontSizeToFitWidth(true);
    songs->setMinimumFontSize(10);
    header->addSubview(songs);
    auto cover = std::make_shared<ImageView>(Rect{6, 0, kCoverColumnsCoverSide, kCoverColumnsCoverSide});
    cover->setTag(kCoverTag);
    cover->setContentMode(ContentMode::ScaleAspectFit);
    header->addSubview(cover);
    return header;
}

// Built at the width of the cover column and stretched later: the flexible widths keep the
// right-hand gaps, 22 points for the title and 60 for the second line. The bar begins one point
// above the header, so at a height of 50 it runs from -1 to 50.
template <class Base>
std::shared_ptr<TVHeaderCell> BVCoverColumns<Base>::createContentHeader() {
    double height = bvRowHeight();
    auto header = TVHeaderCell::initWithFrame({0, 0, kCoverColumnWidth, height}, contentHeaderIdentifier());
    double width = header->bounds().width();
    auto background = std::make_shared<ImageView>(coverColumnsBarImage());
    background->setFrame({0, -1, width, height + 1});
    background->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    header->addSubview(background);
    auto title = makeCoverColumnsLabel({10, 5, width - 32, 22}, kHeaderTitleTag, Font::boldSystemFontOfSize(18),
                                       Color::whiteColor(), TextAlignment::Left);
    title->setShadowColor(Color::darkGray());
    title->setShadowOffset({0, -1});
    auto second = makeCoverColumnsLabel({10, 27, width - 70, 20}, kHeaderSecondTag, Font::systemFontOfSize(15),
                                        Color::whiteColor(), TextAlignment::Left);
    for (const auto& label : {title, second}) {
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumFontSize(14);
        label->setAutoresizingMask(FlexibleWidth);
        header->addSubview(label);
    }
    addContentHeaderViews(*header);
    header->layer().shouldRasterize = true;
    header->setContentMode(ContentMode::ScaleToFill);
    return header;
}

template <class Base>
void BVCoverColumns<Base>::takeCoverGestures(ImageView& cover) {
    // Held weakly because pooled headers can outlive the screen; once the screen is gone, a
    // gesture does nothing.
    std::weak_ptr<ViewController> self = this->weak_from_this();
    auto play = [self](GestureRecognizer& recognizer) {
        if (auto screen = self.lock()) static_cast<BVCoverColumns&>(*screen).headerPlay(recognizer);
    };
    TapGestureRecognizer* tap = tapGestureRecognizer(cover);
    LongPressGestureRecognizer* press = longPressGestureRecognizer(cover);
    if (tap && press) {
        // Removing a null target drops all targets, so a screen that used this header earlier no
        // longer gets its taps. The recognizers themselves stay, which keeps their duration and
        // the rule between them.
        tap->removeTarget(nullptr);
        tap->addTarget(this, play);
        press->removeTarget(nullptr);
        press->addTarget(this, play);
        return;
    }
    auto newTap = std::make_shared<TapGestureRecognizer>();
    newTap->addTarget(this, play);
    auto newPress = std::make_shared<LongPressGestureRecognizer>();
    newPress->setMinimumPressDuration(kCoverColumnsLongPress);
    newPress->addTarget(this, play);
    // The tap waits until the long press has failed, so holding a cover does not count as a tap
    // too.
    newTap->requireToFail(newPress);
    cover.addGestureRecognizer(newPress);
    cover.addGestureRecognizer(newTap);
    // Image views ignore touches unless this is switched on.
    cover.setUserInteractionEnabled(true);
}

// A null image empties the view, and the shadow then falls from the whole square.
template <class Base>
void BVCoverColumns<Base>::showCover(ImageView& cover, const std::shared_ptr<Image>& image) {
    cover.setImage(image ? std::make_shared<DrawableImage>(image) : nullptr);
    castCoverColumnsShadow(cover, image);
}

template <class Base>
Label* BVCoverColumns<Base>::headerLabel(View& header, int tag) {
    return dynamic_cast<Label*>(header.viewWithTag(tag));
}

// Visits the covers that this screen's own table is showing. The pool also holds headers of other
// screens, and a header may keep a tag from a longer list: with 3 sections left, a tag of 5 is
// passed over. Sections without tracks are left out too.
template <class Base>
void BVCoverColumns<Base>::forEachCoverHeader(const std::function<void(int section, ImageView& cover)>& visit) {
    const TVHeaderCell::Pool* headers = TVHeaderCell::usedHeadersForCellIdentifier(coverHeaderIdentifier());
    if (!headers || !coverView_ || !this->hasTableView()) return;
    int sections = this->numberOfSectionsInTableView(this->tableView());
    for (const auto& header : *headers) {
        int section = header->tag();
        if (header->superview() != coverView_.get() || section < 0 || section >= sections) continue;
        auto* cover = dynamic_cast<ImageView*>(header->viewWithTag(kCoverTag));
        if (cover && trackRows(section) > 0) visit(section, *cover);
    }
}

// ---- the cover's context menu

template <class Base>
void BVCoverColumns<Base>::headerPlay(GestureRecognizer& recognizer) {
    if (!this->currentPlayer() || !recognizer.view()) return;
    View& cover = *recognizer.view();
    if (dynamic_cast<LongPressGestureRecognizer*>(&recognizer)) {
        // A long press reports several states while the finger stays down; acting on the first
        // alone opens one menu per hold.
        if (recognizer.state() != GestureState::Began) return;
        // Whichever gesture fired resets the other, so that one touch does not open the menu
        // twice.
        if (TapGestureRecognizer* tap = tapGestureRecognizer(cover)) tap->reset();
    } else if (LongPressGestureRecognizer* press = longPressGestureRecognizer(cover)) {
        press->reset();
    }
    View* header = cover.superview();
    int section = header ? header->tag() : -1;
    // A section without tracks may still have a menu (a track menu's
    // parent item): the screen's own menu decides.
    if (section < 0 || section >= this->numberOfSectionsInTableView(this->tableView())) return;
    openCoverMenu(section);
}

// A path whose row is kHeaderRow stands for a section's cover, and any other path, or none, goes
// to the base screen. A header scrolled out of view has nothing to point at, so no menu opens. The
// cover's frame is in its header's coordinates, which is why the header is passed as the view; the
// popover then sits to the right of the cover with its arrow pointing left.
template <class Base>
void BVCoverColumns<Base>::showContextMenu(const std::shared_ptr<ViewController>& menu,
                                           const std::optional<IndexPath>& path) {
    if (!menu) return;
    if (!path || (*path)[1] != kHeaderRow) return Base::showContextMenu(menu, path);
    View* header = coverView_ ? coverView_->headerViewForSection((*path)[0]) : nullptr;
    if (!header) return;
    View* cover = header->viewWithTag(kCoverTag);
    this->presentContextMenu(menu, cover ? cover->frame() : header->bounds(), *header, PopoverArrowLeft);
}

// The member definitions are in this source and not in the header, so a further base class needs
// its own line here, or its screen will not link.
template class BVCoverColumns<BVTracks>;
template class BVCoverColumns<BVTracksMenu>;

}  // namespace hv
