/*
 * Keeps a scrolling table's cells and headers in step with its data source: rebuildLayout reads
 * counts and heights into layout_, and tile makes cells for the rows near the visible bounds and
 * recycles those that left. Setters that change the structure just mark a reload for the next
 * layout pass, while row changes are gathered and applied together by applyUpdates. visibleRows_
 * has to stay sorted by path, and its paths, the selection and the row showing a Delete button are
 * remapped when rows shift. The data source and the delegate may call back into the table, so
 * paths are checked again after several of the calls.
 */
#include "TableView.h"

#include <algorithm>

#include "Animator.h"
#include "GestureRecognizer.h"
#include "PanGestureRecognizer.h"
#include "Platform/Foundation/Log.h"
#include "SwipeGestureRecognizer.h"
#include "TableHeaderView.h"
#include "TableReorderControl.h"
#include "TableSectionIndexView.h"
#include "TableViewCell.h"
#include "Touch.h"

namespace hv {

namespace {

// A grouped table's sections lie this far apart, and its rows this far in
// from its sides (further on a wide table).
constexpr double kGroupGap = 10;
constexpr double kGroupInset = 10;
constexpr double kWideGroupInset = 45;
constexpr double kWideTable = 480;
// How long rows take to come, go and make room.
constexpr double kRowAnimationDuration = 0.3;
constexpr double kMakeRoomDuration = 0.2;

// Null once the table is gone. The cast is unchecked, so the pointer must come from a table's own
// weak_from_this.
std::shared_ptr<TableView> locked(const std::weak_ptr<View>& weak) {
    return std::static_pointer_cast<TableView>(weak.lock());
}

// Rows that come or go other than sideways fade.
bool fades(TableViewRowAnimation animation) {
    return animation != TableViewRowAnimation::None && animation != TableViewRowAnimation::Right &&
           animation != TableViewRowAnimation::Left;
}

}  // namespace

TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame), style_(style),
      separatorColor_(style == TableViewStyle::Plain ? Color::rgb255(224, 224, 224) : Color::white(0.67)),
      indexView_(std::make_shared<TableSectionIndexView>()), swipe_(std::make_shared<SwipeGestureRecognizer>()) {
    setBackgroundColor(style == TableViewStyle::Plain ? Color::whiteColor() : Color::rgb255(215, 220, 226));
    // The layout has no sections yet, so questions about rows and sections get empty answers until
    // the first reload.
    layout_.reset(style == TableViewStyle::Grouped ? kGroupGap : 0, rowHeight_, false);
    // The pan and the swipe share this filter: a touch that starts on the section index or on a
    // reorder control begins neither.
    auto forScrolling = [this](GestureRecognizer&, const Touch& touch) { return takesForScrolling(touch); };
    panGestureRecognizer().setShouldReceiveTouch(forScrolling);
    swipe_->setDirection(SwipeLeft);
    swipe_->setShouldReceiveTouch(forScrolling);
    // The swipe begins just over a row that offers Delete; swiped looks the row up afresh when the
    // gesture fires.
    swipe_->setShouldBegin([this](GestureRecognizer& r) { return swipeTarget(r.locationInView(this)).has_value(); });
    swipe_->addTarget([this](GestureRecognizer&) { swiped(); });
    addGestureRecognizer(swipe_);
}

TableView::~TableView() = default;

// The rows on show stay as they are until the marked reload runs, in the next layout pass or at
// the next row update.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    // The scroll view gets its copy first, because the move on the next line leaves this pointer
    // empty.
    ScrollView::setDelegate(delegate);
    delegate_ = std::move(delegate);
    needsReload_ = true;
    setNeedsLayout();
}

// --- What the data source and the delegate say

void TableView::reloadData() {
    // Holds the table alive to the end of the method, as a data source or delegate called on the
    // way may let go of its last other owner. Where no shared pointer owns the table this is null,
    // while shared_from_this would throw.
    auto keep = weak_from_this().lock();
    // Cleared before the data source is asked, so that a setter called from there can mark another
    // reload without having the mark wiped afterwards.
    needsReload_ = false;
    // The drag, the Delete button and the selection name rows of the old data, so they go before
    // the new data is read. A drag dropped here is not reported to the data source.
    move_.reset();
    confirming_.reset();
    touchedCell_.reset();
    selected_.reset();
    // The old cells reach the reuse queues before tile asks for new ones, so the data source can
    // hand the same cells out again.
    recycleAll();
    rebuildLayout();
    auto dataSource = dataSource_.lock();
    indexTitles_ = dataSource ? dataSource->sectionIndexTitlesForTableView(*this) : std::vector<std::string>{};
    indexView_->setTitles(indexTitles_);
    updateContentSize();
    tile();
}

// Reads the row counts, header titles and heights anew; negative counts are taken as zero. With
// own heights the delegate is asked once for each row of the table, in view or not, otherwise the
// count is enough. headerTitles_ gets one entry for each section added to the layout, since
// makeHeader looks titles up by section number.
void TableView::rebuildLayout() {
    auto dataSource = dataSource_.lock();
    auto delegate = delegate_.lock();
    bool ownHeights = delegate && delegate->hasRowHeights(*this);
    layout_.reset(style_ == TableViewStyle::Grouped ? kGroupGap : 0, rowHeight_, ownHeights);
    headerTitles_.clear();
    int sections = dataSource ? std::max(dataSource->numberOfSectionsInTableView(*this), 0) : 0;
    for (int section = 0; section < sections; ++section) {
        int rows = std::max(dataSource->numberOfRowsInSection(*this, section), 0);
        headerTitles_.push_back(dataSource->titleForHeaderInSection(*this, section));
        double header = headerHeight(delegate.get(), section, headerTitles_.back());
        if (!ownHeights) {
            layout_.addSection(header, rows);
            continue;
        }
        std::vector<double> heights;
        heights.reserve(size_t(rows));
        for (int row = 0; row < rows; ++row) heights.push_back(delegate->heightForRowAtIndexPath(*this, {section, row}));
        layout_.addSection(header, heights);
    }
}

// A negative answer leaves the choice to the table: the standard height with a title, none
// without. Zero is an answer of its own and hides the header even when there is a title.
double TableView::headerHeight(TableViewDelegate* delegate, int section, const std::string& title) {
    double height = delegate ? delegate->heightForHeaderInSection(*this, section) : -1;
    if (height >= 0) return height;
    return title.empty() ? 0 : TableHeaderView::kStandardHeight;
}

// Goes by the mode the layout was built with instead of asking hasRowHeights again, so a height is
// asked for only where the layout keeps one. The path is the row's place after the changes, as
// that is the order the delegate describes by then.
double TableView::askRowHeight(const IndexPath& path) {
    auto delegate = delegate_.lock();
    if (!layout_.hasOwnHeights() || !delegate) return rowHeight_;
    return delegate->heightForRowAtIndexPath(*this, path);
}

// Leaves layout_ alone, so applyUpdates can hold the new counts against the old rows before it
// changes anything.
std::vector<int> TableView::rowCountsFromDataSource() {
    auto dataSource = dataSource_.lock();
    std::vector<int> rows;
    int sections = dataSource ? std::max(dataSource->numberOfSectionsInTableView(*this), 0) : 0;
    for (int section = 0; section < sections; ++section) {
        rows.push_back(std::max(dataSource->numberOfRowsInSection(*this, section), 0));
    }
    return rows;
}

void TableView::updateContentSize() {
    // The footer starts where the layout ends, so it is placed again before the size is taken: a
    // layout 440 high with a footer of 50 makes 490.
    placeTableFooter();
    double footer = tableFooterView_ ? tableFooterView_->frame().height() : 0;
    setContentSize({bounds().width(), layout_.height() + footer});
}

double TableView::groupInset() const {
    if (style_ == TableViewStyle::Plain) return 0;
    // The limit itself still counts as narrow: a table 480 wide insets its rows by 10, one of 481
    // by 45.
    return bounds().width() > kWideTable ? kWideGroupInset : kGroupInset;
}

int TableView::numberOfSections() const { return layout_.numberOfSections(); }

int TableView::numberOfRowsInSection(int section) const { return layout_.numberOfRows(section); }

// The layout keeps its own copy of the height, so the rows stay as they are until the marked
// reload passes the new one on.
void TableView::setRowHeight(double height) {
    rowHeight_ = height;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    for (auto& row : visibleRows_) configureCell(*row.cell, row.path);
}

void TableView::setSeparatorColor(const Color& color) {
    separatorColor_ = color;
    for (auto& row : visibleRows_) configureCell(*row.cell, row.path);
}

void TableView::setSectionIndexMinimumDisplayRowCount(int rows) {
    indexMinimumRows_ = rows;
    setNeedsLayout();
}

// The minimum is held against the rows of all sections together: with a minimum of 20, two
// sections of 10 rows are enough.
bool TableView::showsSectionIndex() const {
    return !indexTitles_.empty() && layout_.totalRows() >= indexMinimumRows_;
}

// The result tells whether the index has the title, not whether the table scrolled: it is true as
// well without a data source, or when the section it names does not exist.
bool TableView::touchSectionIndexTitle(const std::string& title) {
    auto at = std::find(indexTitles_.begin(), indexTitles_.end(), title);
    if (at == indexTitles_.end()) return false;
    auto keep = weak_from_this().lock();
    auto dataSource = dataSource_.lock();
    if (!dataSource) return true;
    int section = dataSource->sectionForSectionIndexTitle(*this, title, int(at - indexTitles_.begin()));
    if (section < 0 || section >= numberOfSections()) return true;
    // Puts the section's header just under the top inset: a section at 900 with an inset of 64
    // gives an offset of 836.
    setContentOffset({contentOffset().x, layout_.section(section).top - contentInset().top});
    return true;
}

Rect TableView::rectForSectionIndexTitle(const std::string& title) const {
    auto at = std::find(indexTitles_.begin(), indexTitles_.end(), title);
    // The index becomes a subview in placeOverlays, so before that there is no place in the table
    // to convert from.
    if (!showsSectionIndex() || at == indexTitles_.end() || indexView_->superview() != this) return {};
    return indexView_->convertRectTo(indexView_->rectForTitle(size_t(at - indexTitles_.begin())), this);
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // It has to be the backmost view, since cellInsertionIndex counts on it being at 0 and puts
    // the cells in front of it.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    placeOverlays();
}

// --- Geometry

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const { return layout_.rowAt(point.y); }

Rect TableView::rectForRowAtIndexPath(const IndexPath& path) const {
    if (!layout_.contains(path)) return {};
    TableLayout::Span span = layout_.row(path);
    double inset = groupInset();
    // The inset comes off both sides: a grouped table 320 wide has rows from 10 to 310.
    return {inset, span.top, bounds().width() - 2 * inset, span.height};
}

Rect TableView::rectForSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    TableLayout::Span span = layout_.section(section);
    return {0, span.top, bounds().width(), span.height};
}

Rect TableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    TableLayout::Span span = layout_.header(section);
    return {0, span.top, bounds().width(), span.height};
}

void TableView::scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated) {
    if (!layout_.contains(path)) return;
    Rect row = rectForRowAtIndexPath(path);
    const EdgeInsets& inset = contentInset();
    // A plain table's header stays over the rows while they scroll, so its height is taken off the
    // top. Without this a row scrolled to the top would lie under its own header.
    double pinned = style_ == TableViewStyle::Plain ? layout_.header(path[0]).height : 0;
    double top = contentOffset().y + inset.top + pinned, bottom = contentOffset().y + bounds().height() - inset.bottom;
    // With no position given the table scrolls just as far as it must: a row cut off above goes to
    // the top, one cut off below to the bottom, and one in full view stays.
    if (position == TableViewScrollPosition::None) {
        if (row.minY() < top) {
            position = TableViewScrollPosition::Top;
        } else if (row.maxY() > bottom) {
            position = TableViewScrollPosition::Bottom;
        } else {
            return;
        }
    }
    // The middle is that of the height between the insets. In a table 400 high with a top inset of
    // 64 it lies at 232, so a row centred at 500 gives an offset of 268.
    double y = position == TableViewScrollPosition::Top      ? row.minY() - inset.top - pinned
               : position == TableViewScrollPosition::Middle ? row.midY() - (inset.top + bounds().height() - inset.bottom) / 2
                                                             : row.maxY() - bounds().height() + inset.bottom;
    setContentOffset({contentOffset().x, y}, animated);
}

// --- The cells and headers in view

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    placeTableHeader();
    setNeedsLayout();
}

// The header view takes the table's width; its height makes the room above
// the sections.
void TableView::placeTableHeader() {
    // The height is read from the view's own frame, so a header view that was resized moves the
    // sections at the next layout pass.
    double height = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    if (tableHeaderView_) {
        Rect frame{0, 0, bounds().width(), height};
        if (tableHeaderView_->frame() != frame) tableHeaderView_->setFrame(frame);
    }
    if (layout_.top() != height) layout_.setTop(height);
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    setNeedsLayout();
}

void TableView::placeTableFooter() {
    if (!tableFooterView_) return;
    Rect frame{0, layout_.height(), bounds().width(), tableFooterView_->frame().height()};
    if (tableFooterView_->frame() != frame) tableFooterView_->setFrame(frame);
}

// The header view comes first, as its height shifts the sections below it. A marked reload takes
// the place of the rest, because reloadData sizes the content and tiles by itself. Otherwise the
// cells in view are configured again, which brings them to a new width or a changed index margin.
void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    placeTableHeader();
    if (needsReload_) return reloadData();
    updateContentSize();
    for (auto& row : visibleRows_) configureCell(*row.cell, row.path);
    tile();
}

void TableView::contentOffsetDidChange() {
    // animateUpdates sets updating_ while it changes the content size. A tile at that moment would
    // recycle cells the animation still has to move.
    if (!updating_) tile();
}

void TableView::tile() {
    // The bounds move with the content offset, so this is the stretch of content on show.
    Rect visible = bounds();
    // A row being moved pushes the rows beside it up to its height into view.
    double extra = move_ ? move_->height() : 0;
    tileRows(visible.minY() - extra, visible.maxY() + extra, true);
    tileHeaders();
    // Runs after the cells and headers are in, so that the index can be brought back in front of
    // them.
    placeOverlays();
}

// Gives the first row in view at or after the path, or the end, so a caller has to compare paths
// before taking it as found. The same position is where a missing row is inserted, which keeps the
// order this search needs.
std::vector<TableView::VisibleRow>::const_iterator TableView::findRow(const IndexPath& path) const {
    return std::lower_bound(visibleRows_.begin(), visibleRows_.end(), path,
                            [](const VisibleRow& row, const IndexPath& p) { return row.path < p; });
}

// Recycles what left before it makes what is missing, so a cell that went out at one edge can come
// back at the other. animateUpdates passes false, as rows pushed out of view must stay to be seen
// going; the tile after the animation collects them.
void TableView::tileRows(double top, double bottom, bool recycleOutside) {
    auto keep = weak_from_this().lock();
    std::optional<IndexPath> first = layout_.firstRowEndingAfter(top), last = layout_.lastRowStartingBefore(bottom);
    // When a header or a gap fills the stretch, the first row lies after the last: the one below
    // it and the one above it. No row is in view then.
    bool any = first && last && *first <= *last;
    auto outside = [&](const VisibleRow& row) {
        // The dragged row keeps its cell however far the table scrolls, because the control under
        // the finger is part of it.
        bool moving = move_ && row.path == move_->from();
        return !moving && (!any || row.path < *first || row.path > *last);
    };
    if (recycleOutside) {
        std::vector<std::shared_ptr<TableViewCell>> gone;
        // Rows leave the list before their cells are recycled, so a lookup on the way cannot find
        // a cell that is already in a queue.
        std::erase_if(visibleRows_, [&](const VisibleRow& row) {
            if (outside(row)) gone.push_back(row.cell);
            return outside(row);
        });
        for (auto& cell : gone) recycle(cell);
    }
    if (!any) return;
    for (std::optional<IndexPath> path = first; path && *path <= *last; path = layout_.next(*path)) {
        auto at = findRow(*path);
        if (at != visibleRows_.end() && at->path == *path) continue;
        auto cell = makeCell(*path);
        // The data source may have changed the table meanwhile.
        if (!cell || !layout_.contains(*path)) continue;
        // The place is searched again, since the data source may have changed visibleRows_ while
        // it made the cell, and the earlier iterator would no longer hold.
        visibleRows_.insert(findRow(*path), {*path, cell});
    }
}

std::shared_ptr<TableViewCell> TableView::makeCell(const IndexPath& path) {
    auto dataSource = dataSource_.lock();
    if (!dataSource) return nullptr;
    auto cell = dataSource->cellForRowAtIndexPath(*this, path);
    // The row stays blank, and as it does not enter visibleRows_, the next tile asks for it again.
    if (!cell) {
        HVLog("TableView: the data source gave no cell for row %d of section %d", path[1], path[0]);
        return nullptr;
    }
    configureCell(*cell, path);
    // The delegate comes after the table's own settings and before the cell is inserted, so what
    // it changes is in place when the cell first shows.
    if (auto delegate = delegate_.lock()) delegate->willDisplayCell(*this, *cell, path);
    insertSubview(cell, cellInsertionIndex());
    return cell;
}

// Cells go in at the back, just before a background view, so that headers and the index, which are
// added on top, stay over them.
size_t TableView::cellInsertionIndex() const { return backgroundView_ && backgroundView_->superview() == this ? 1 : 0; }

// Sets what depends on the row's place and the table's state, without animation. It runs again and
// again on cells in view, after a layout pass, a style change or a row update, and the path must
// be one the layout holds.
void TableView::configureCell(TableViewCell& cell, const IndexPath& path) {
    cell.setFrame(cellFrame(path));
    bool grouped = style_ == TableViewStyle::Grouped;
    cell.setSeparator(!grouped && separatorStyle_ == TableViewCellSeparatorStyle::SingleLine, separatorColor_);
    using Position = TableViewCell::GroupPosition;
    int rows = layout_.numberOfRows(path[0]);
    // The single row is tested first, as it is row 0 too and would pass for the top one. Of three
    // rows, 0 is the top, 1 the middle and 2 the bottom.
    Position position = !grouped      ? Position::None
                        : rows == 1   ? Position::Single
                        : path[1] == 0 ? Position::Top
                        : path[1] == rows - 1 ? Position::Bottom
                                              : Position::Middle;
    cell.setGroupPosition(position);
    cell.setTrailingMargin(!grouped && showsSectionIndex() ? TableSectionIndexView::kWidth : 0);
    configureEditing(cell, path);
    cell.setEditing(editing_, false);
    cell.setSelected(selected_ == path, false);
    // This just shows the button. Taking it away is left to showDeleteConfirmation, which finds
    // the cell by its path.
    if (confirming_ == path) {
        auto delegate = delegate_.lock();
        cell.showDeleteConfirmation(true,
                                    delegate ? delegate->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, path)
                                             : "Delete",
                                    false);
    }
    // Its text may have changed without its size.
    cell.setNeedsLayout();
}

// Outside editing just the indentation is asked for, and the cell keeps the style and reorder
// control it had. setEditing therefore has to switch editing_ on before it calls this.
void TableView::configureEditing(TableViewCell& cell, const IndexPath& path) {
    auto delegate = delegate_.lock();
    if (delegate) cell.setIndentationLevel(delegate->indentationLevelForRowAtIndexPath(*this, path));
    if (!editing_) return;
    auto dataSource = dataSource_.lock();
    bool canEdit = dataSource && dataSource->canEditRowAtIndexPath(*this, path);
    // A refusal from the data source outweighs the delegate, and an editable row without a
    // delegate gets Delete.
    auto style = !canEdit   ? TableViewCellEditingStyle::None
                 : delegate ? delegate->editingStyleForRowAtIndexPath(*this, path)
                            : TableViewCellEditingStyle::Delete;
    // A row that cannot be edited keeps its place; one that can makes room
    // for the control, even with none to show, unless the delegate says not.
    cell.setEditingStyle(style, canEdit && (!delegate || delegate->shouldIndentWhileEditingRowAtIndexPath(*this, path)));
    cell.setShowsReorderControl(dataSource && dataSource->canMoveRowAtIndexPath(*this, path));
}

// Where the cell shows now: the dragged row at the finger, the others shifted to make room at the
// target. The target counts here and not the raw proposal, since the delegate may have chosen
// another place.
Rect TableView::cellFrame(const IndexPath& path) const {
    Rect frame = rectForRowAtIndexPath(path);
    if (!move_) return frame;
    if (path == move_->from()) return {frame.origin.x, move_->top(), frame.width(), frame.height()};
    return frame.offsetBy(0, move_->rowOffset(path, move_->target()));
}

Rect TableView::headerFrame(int section) const {
    Rect frame = rectForHeaderInSection(section);
    double offset = move_ ? move_->headerOffset(section, move_->target()) : 0;
    frame.origin.y += offset;
    // A grouped header's title lines up with its group.
    if (style_ != TableViewStyle::Plain) return frame.insetBy(groupInset(), 0);
    // The index is drawn over whatever lies under its strip: a header kept
    // out of it leaves its letters readable.
    if (showsSectionIndex()) frame.size.width = std::max(frame.width() - TableSectionIndexView::kWidth, 0.0);
    // The header of the section at the top stays there until the next pushes it up.
    double sectionBottom = layout_.section(section).bottom() + offset;
    double pinned = bounds().minY() + contentInset().top;
    // A header 30 high at 100, in a section ending at 500, shows at 300 when the top of the view
    // is at 300, and at 470 when it is at 490. The inner max keeps it from rising above its own
    // place.
    frame.origin.y = std::min(std::max(frame.minY(), pinned), std::max(sectionBottom - frame.height(), frame.minY()));
    return frame;
}

void TableView::tileHeaders() {
    auto keep = weak_from_this().lock();
    Rect visible = bounds();
    std::vector<int> wanted;
    // Both are -1 in a table without sections, and the test on first then skips the loop.
    int first = layout_.sectionAt(visible.minY()), last = layout_.sectionAt(visible.maxY());
    // During a drag the section before is looked at too, because making room may push its header
    // back down into view.
    for (int section = std::max(first - (move_ ? 1 : 0), 0); first >= 0 && section <= last; ++section) {
        Rect frame = headerFrame(section);
        if (frame.height() > 0 && frame.intersects(visible)) wanted.push_back(section);
    }
    std::vector<VisibleHeader> gone;
    std::erase_if(visibleHeaders_, [&](const VisibleHeader& header) {
        bool unwanted = std::find(wanted.begin(), wanted.end(), header.section) == wanted.end();
        if (unwanted) gone.push_back(header);
        return unwanted;
    });
    for (auto& header : gone) removeHeader(header);
    for (int section : wanted) {
        auto at = std::find_if(visibleHeaders_.begin(), visibleHeaders_.end(),
                               [&](const VisibleHeader& h) { return h.section == section; });
        Rect frame = headerFrame(section);
        if (at != visibleHeaders_.end()) {
            if (at->view->frame() != frame) at->view->setFrame(frame);
            continue;
        }
        auto view = makeHeader(section);
        // The delegate asked in makeHeader may have reloaded the table with fewer sections, so the
        // number is tested again before the view is added.
        if (!view || section >= numberOfSections()) continue;
        view->setFrame(frame);
        addSubview(view);
        visibleHeaders_.push_back({section, view});
    }
}

// A view from the delegate comes before the title. With neither there is no view, though a height
// the delegate gave still keeps its room in the layout.
std::shared_ptr<View> TableView::makeHeader(int section) {
    if (auto delegate = delegate_.lock()) {
        if (auto view = delegate->viewForHeaderInSection(*this, section)) return view;
    }
    const std::string& title = headerTitles_.at(size_t(section));
    if (title.empty()) return nullptr;
    std::shared_ptr<TableHeaderView> header;
    if (headerPool_.empty()) {
        header = std::make_shared<TableHeaderView>(style_);
    } else {
        header = headerPool_.back();
        headerPool_.pop_back();
    }
    header->setTitle(title);
    return header;
}

void TableView::removeHeader(const VisibleHeader& header) {
    header.view->removeFromSuperview();
    // TableHeaderViews are kept for makeHeader to give a new title; other views are simply let go.
    if (auto standard = std::dynamic_pointer_cast<TableHeaderView>(header.view)) headerPool_.push_back(standard);
}

void TableView::placeOverlays() {
    // Overlay frames are in content coordinates, so they have to move with each scroll step to
    // seem to stand still.
    Rect visible = bounds();
    if (backgroundView_ && backgroundView_->frame() != visible) backgroundView_->setFrame(visible);
    if (!showsSectionIndex()) {
        indexView_->removeFromSuperview();
        return;
    }
    const EdgeInsets& inset = contentInset();
    Rect frame{visible.maxX() - TableSectionIndexView::kWidth, visible.minY() + inset.top, TableSectionIndexView::kWidth,
               std::max(visible.height() - inset.top - inset.bottom, 0.0)};
    if (indexView_->frame() != frame) indexView_->setFrame(frame);
    // Headers and footers added since would cover the index, so it is added again unless it is
    // already the last subview. The test of the superview comes first, so the list cannot be empty
    // when its last entry is read.
    if (indexView_->superview() != this || subviews().back() != indexView_) addSubview(indexView_);
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    // A cell without an identifier is dropped here, as the queues are sorted by identifier.
    if (cell->reuseIdentifier().empty()) return;
    reuseQueues_[cell->reuseIdentifier()].push_back(cell);
}

// Each list is emptied before its views are given back. The cells still sliding out are included,
// and finishLeaving later passes over them because they are no longer in leavingCells_.
void TableView::recycleAll() {
    auto rows = std::exchange(visibleRows_, {});
    for (auto& row : rows) recycle(row.cell);
    for (auto& cell : std::exchange(leavingCells_, {})) recycle(cell);
    for (auto& header : std::exchange(visibleHeaders_, {})) removeHeader(header);
}

// Hands out the cell put back last, and has it reset now and not when it was put away. Null means
// that the queue is empty and the caller has to make a new cell.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto at = reuseQueues_.find(identifier);
    if (at == reuseQueues_.end() || at->second.empty()) return nullptr;
    auto cell = at->second.back();
    at->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& path) const {
    auto at = findRow(path);
    return at != visibleRows_.end() && at->path == path ? at->cell.get() : nullptr;
}

// Gives none for a cell that is no longer a row in view, such as one sliding out after a deletion,
// so taps on its controls do nothing.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    auto at = std::find_if(visibleRows_.begin(), visibleRows_.end(),
                           [&](const VisibleRow& row) { return row.cell.get() == &cell; });
    if (at == visibleRows_.end()) return std::nullopt;
    return at->path;
}

std::vector<TableViewCell*> TableView::visibleCells() const {
    std::vector<TableViewCell*> cells;
    for (auto& row : visibleRows_) cells.push_back(row.cell.get());
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> paths;
    for (auto& row : visibleRows_) paths.push_back(row.path);
    return paths;
}

View* TableView::headerViewForSection(int section) const {
    for (auto& header : visibleHeaders_) {
        if (header.section == section) return header.view.get();
    }
    return nullptr;
}

// --- Touches and selection

bool TableView::takesForScrolling(const Touch& touch) const {
    auto view = touch.view.lock();
    // The touch may have landed on a view inside the index or the control, so the parents up to
    // the table are tested as well.
    for (View* v = view.get(); v && v != this; v = v->superview()) {
        if (dynamic_cast<TableSectionIndexView*>(v) || dynamic_cast<TableReorderControl*>(v)) return false;
    }
    return true;
}

bool TableView::canSelectRows() const { return editing_ ? allowsSelectionDuringEditing_ : allowsSelection_; }

TableViewCell* TableView::cellUnder(const Touch& touch) const {
    auto view = touch.view.lock();
    for (View* v = view.get(); v && v != this; v = v->superview()) {
        // Climbs to the table's direct child and judges that one alone: a header, a footer or a
        // cell on its way out gives null.
        if (v->superview() != this) continue;
        auto* cell = dynamic_cast<TableViewCell*>(v);
        return cell && indexPathForCell(*cell) ? cell : nullptr;
    }
    return nullptr;
}

void TableView::touchesBegan(const TouchList& touches) {
    // Read before the scroll view gets the touch, which may end the glide. A touch that catches a
    // gliding table highlights and selects nothing.
    bool wasGliding = isDecelerating();
    ScrollView::touchesBegan(touches);
    if (wasGliding) return;
    auto keep = weak_from_this().lock();
    // While a Delete button shows, a touch on the rows only puts it away.
    if (confirming_) return showDeleteConfirmation(std::nullopt, true);
    TableViewCell* cell = cellUnder(*touches.front());
    if (!cell || !canSelectRows()) return;
    touchedCell_ = std::static_pointer_cast<TableViewCell>(cell->shared_from_this());
    touchStart_ = touches.front()->locationInWindow;
    cell->setHighlighted(true, false);
}

void TableView::touchesMoved(const TouchList& touches) {
    ScrollView::touchesMoved(touches);
    auto cell = touchedCell_.lock();
    // Measured from where the finger went down, in the window, so slow movement adds up and the
    // content scrolling beneath does not count.
    if (!cell || distanceBetween(touches.front()->locationInWindow, touchStart_) <= GestureRecognizer::kAllowableMovement) {
        return;
    }
    // A finger that moves is no tap.
    touchedCell_.reset();
    cell->setHighlighted(false, false);
}

void TableView::touchesEnded(const TouchList& touches) {
    auto keep = weak_from_this().lock();
    ScrollView::touchesEnded(touches);
    auto cell = std::exchange(touchedCell_, {}).lock();
    if (!cell) return;
    cell->setHighlighted(false, false);
    // The path is looked up when the finger lifts, because rows may have been inserted or removed
    // while it was down. A cell recycled meanwhile has none and selects nothing.
    if (auto path = indexPathForCell(*cell)) selectByUser(*path);
}

void TableView::touchesCancelled(const TouchList&) {
    if (auto cell = std::exchange(touchedCell_, {}).lock()) cell->setHighlighted(false, false);
}

// Selection by a tap, with the delegate asked first: it may refuse the row or name another one.
// Tapping the selected row again reports didSelect once more, without a didDeselect before it.
void TableView::selectByUser(const IndexPath& path) {
    auto delegate = delegate_.lock();
    std::optional<IndexPath> target = delegate ? delegate->willSelectRowAtIndexPath(*this, path) : path;
    // The delegate's answer may lie outside the table, or the call may have reloaded it with fewer
    // rows.
    if (!target || !layout_.contains(*target)) return;
    if (selected_ && *selected_ != *target) {
        // Copied, as selected_ is emptied before the delegate hears of the old row. A delegate
        // that asks in didDeselect finds nothing selected.
        IndexPath old = *selected_;
        setCellSelected(old, false, false);
        selected_.reset();
        if (delegate) delegate->didDeselectRowAtIndexPath(*this, old);
    }
    selected_ = target;
    setCellSelected(*target, true, false);
    if (delegate) delegate->didSelectRowAtIndexPath(*this, *target);
}

void TableView::setCellSelected(const IndexPath& path, bool selected, bool animated) {
    if (TableViewCell* cell = cellForRowAtIndexPath(path)) cell->setSelected(selected, animated);
}

// Selecting from code tells the delegate nothing, unlike a tap. No path, or one outside the table,
// just clears the selection.
void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated,
                                     TableViewScrollPosition position) {
    if (selected_ && selected_ != path) setCellSelected(*selected_, false, animated);
    selected_.reset();
    if (!path || !layout_.contains(*path)) return;
    selected_ = path;
    setCellSelected(*path, true, animated);
    // Selecting scrolls only where the position says.
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*path, position, animated);
}

// Does nothing unless the path is the selected row, and does not tell the delegate.
void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated) {
    if (selected_ != path) return;
    selected_.reset();
    setCellSelected(path, false, animated);
}

// --- Editing

void TableView::setEditing(bool editing, bool animated) {
    auto keep = weak_from_this().lock();
    // A Delete button and a drag belong to the mode being left, so they end before editing_
    // changes. The drag is completed at its current target and not taken back.
    showDeleteConfirmation(std::nullopt, false);
    if (move_) rowMoveEnded();
    editing_ = editing;
    // Works on a copy, as the data source and the delegate are asked within the loop and may
    // change the rows in view.
    auto rows = visibleRows_;
    for (auto& row : rows) {
        configureEditing(*row.cell, row.path);
        row.cell->setEditing(editing, animated);
    }
}

void TableView::editingControlTapped(TableViewCell& cell) {
    auto keep = weak_from_this().lock();
    auto path = indexPathForCell(cell);
    if (!path) return;
    // Tapping a Delete control only shows the confirmation, or puts it away if it is this row's
    // already. Other styles are committed at once.
    if (cell.editingStyle() == TableViewCellEditingStyle::Delete) {
        return showDeleteConfirmation(confirming_ == path ? std::nullopt : path, true);
    }
    if (auto dataSource = dataSource_.lock()) dataSource->commitEditingStyle(*this, cell.editingStyle(), *path);
}

void TableView::accessoryButtonTapped(TableViewCell& cell) {
    auto keep = weak_from_this().lock();
    auto path = indexPathForCell(cell);
    auto delegate = delegate_.lock();
    if (path && delegate) delegate->accessoryButtonTappedForRowWithIndexPath(*this, *path);
}

void TableView::deleteButtonTapped(TableViewCell& cell) {
    auto keep = weak_from_this().lock();
    auto path = indexPathForCell(cell);
    if (!path) return;
    // The table takes no row out by itself. A data source that deletes the row from within this
    // call leaves confirming_ empty, and the test below then finds nothing to put away.
    if (auto dataSource = dataSource_.lock()) {
        dataSource->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, *path);
    }
    // A row that stays puts its button away; a deleted one takes it along.
    if (confirming_ == path) showDeleteConfirmation(std::nullopt, true);
}

// At most one row shows the button, so the old one is put away first, and calling without a path
// does just that. A row out of view has no cell and gets no button.
void TableView::showDeleteConfirmation(const std::optional<IndexPath>& path, bool animated) {
    if (confirming_) {
        if (TableViewCell* cell = cellForRowAtIndexPath(*confirming_)) cell->showDeleteConfirmation(false, {}, animated);
        confirming_.reset();
    }
    TableViewCell* cell = path ? cellForRowAtIndexPath(*path) : nullptr;
    if (!cell) return;
    auto delegate = delegate_.lock();
    std::string title = delegate ? delegate->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, *path) : "Delete";
    confirming_ = path;
    cell->showDeleteConfirmation(true, title, animated);
}

// Gives the row under the point if a swipe may offer to delete it: not while the table edits, only
// with a cell in view, and only if the data source lets the row be edited. Without a delegate that
// is enough; with one, the row's style must be Delete.
std::optional<IndexPath> TableView::swipeTarget(Point point) {
    auto dataSource = dataSource_.lock();
    std::optional<IndexPath> path = layout_.rowAt(point.y);
    if (editing_ || !dataSource || !path || !cellForRowAtIndexPath(*path)) return std::nullopt;
    if (!dataSource->canEditRowAtIndexPath(*this, *path)) return std::nullopt;
    auto delegate = delegate_.lock();
    bool deletes = !delegate || delegate->editingStyleForRowAtIndexPath(*this, *path) == TableViewCellEditingStyle::Delete;
    return deletes ? path : std::nullopt;
}

void TableView::swiped() {
    auto keep = weak_from_this().lock();
    if (auto path = swipeTarget(swipe_->locationInView(this))) showDeleteConfirmation(path, true);
}

void TableView::rowMoveFollowed(TableViewCell& cell, Point location) {
    // The first call starts the move, and later ones go on with it whatever cell they name. The
    // layout is left unchanged until the row is let go.
    if (!move_) {
        auto path = indexPathForCell(cell);
        if (!path || !editing_) return;
        move_.emplace(layout_, *path, location.y);
        movingCell_ = std::static_pointer_cast<TableViewCell>(cell.shared_from_this());
        bringSubviewToFront(&cell);
    }
    // Kept for comparison: the delegate is asked again when the proposed place changes, not at
    // each movement of the finger.
    IndexPath proposed = move_->proposed();
    move_->follow(layout_, location.y);
    if (auto moving = movingCell_.lock()) moving->setFrame(cellFrame(move_->from()));
    if (move_->proposed() != proposed) {
        IndexPath target = moveTarget(move_->from(), move_->proposed());
        // The delegate may have ended the move itself.
        if (!move_) return;
        if (target != move_->target()) {
            move_->setTarget(target);
            // The other rows glide to make room, while the dragged cell was set straight to the
            // finger above, so it does not lag behind.
            Animator::animate(kMakeRoomDuration, [this] { placeRows(); });
        }
    }
    tile();
}

IndexPath TableView::moveTarget(const IndexPath& from, const IndexPath& proposed) {
    auto keep = weak_from_this().lock();
    auto delegate = delegate_.lock();
    return checkedMoveTarget(
        from, delegate ? delegate->targetIndexPathForMoveFromRowAtIndexPath(*this, from, proposed) : proposed);
}

// Moves the rows without configuring them again. Frames that already fit are left alone, so the
// dragged cell, which is in place, is not set again here.
void TableView::placeRows() {
    for (auto& row : visibleRows_) {
        Rect frame = cellFrame(row.path);
        if (row.cell->frame() != frame) row.cell->setFrame(frame);
    }
    tileHeaders();
}

IndexPath TableView::checkedMoveTarget(const IndexPath& from, const IndexPath& target) const {
    // The last valid place comes after the rows that stay. In its own section of 4 rows a row may
    // go to 0 up to 3, in another section of 4 to 0 up to 4.
    bool fits = target.size() == 2 && target[0] >= 0 && target[0] < numberOfSections() && target[1] >= 0 &&
                target[1] <= layout_.numberOfRows(target[0]) - (target[0] == from[0] ? 1 : 0);
    if (fits) return target;
    HVLog("TableView: the delegate's place for the moved row is outside the table; it stays where it was");
    return from;
}

void TableView::rowMoveEnded() {
    if (!move_) return;
    auto keep = weak_from_this().lock();
    IndexPath from = move_->from();
    IndexPath to = move_->target();
    // With move_ empty, cellFrame gives the plain places of the layout again. The copy is still
    // needed to turn the old paths into new ones.
    TableRowMove move = *std::exchange(move_, std::nullopt);
    movingCell_.reset();
    if (to != from) {
        // The height is read while the row is still there. Removal comes before insertion, because
        // the target counts places with the dragged row taken out.
        double height = layout_.row(from).height;
        layout_.removeRow(from);
        layout_.insertRow(to, height);
        remapState([&](const IndexPath& path) -> std::optional<IndexPath> { return move.pathAfter(path, to); });
    }
    Animator::animate(kRowAnimationDuration, [this] {
        for (auto& row : visibleRows_) configureCell(*row.cell, row.path);
        tileHeaders();
    });
    if (to != from) {
        // By now the layout and the paths are in the new order, so a data source that asks the
        // table from here gets answers that match the move.
        if (auto dataSource = dataSource_.lock()) dataSource->moveRowAtIndexPath(*this, from, to);
    }
    tile();
}

void TableView::cancelRowMove() {
    if (!move_) return;
    // A drag leaves layout_ alone, so forgetting the move and setting the frames again brings the
    // rows back.
    move_.reset();
    movingCell_.reset();
    placeRows();
}

// --- Inserted, deleted and reloaded rows

void TableView::beginUpdates() { ++updateDepth_; }

// A block without changes asks the heights again and lays the rows in view
// out anew, as rows whose content changed size need.
void TableView::endUpdates() {
    // Blocks may be nested, and an end without a beginning leaves the count at zero.
    if (updateDepth_ > 0) --updateDepth_;
    if (updateDepth_ == 0 && pendingUpdates_.isEmpty()) return relayVisibleRows();
    // Adds nothing of its own: the call applies what was gathered once the outermost block has
    // ended, and does nothing before.
    addUpdates([](TableRowUpdates&) {});
}

// Unlike reloadData it keeps the cells in view and the selection, and asks just for counts, titles
// and heights. Rows the new layout no longer holds are recycled first, since configureCell needs a
// path that exists.
void TableView::relayVisibleRows() {
    auto keep = weak_from_this().lock();
    if (needsReload_) return reloadData();
    rebuildLayout();
    std::vector<std::shared_ptr<TableViewCell>> gone;
    std::erase_if(visibleRows_, [&](const VisibleRow& row) {
        if (layout_.contains(row.path)) return false;
        gone.push_back(row.cell);
        return true;
    });
    for (auto& cell : gone) recycle(cell);
    updateContentSize();
    for (auto& row : visibleRows_) {
        configureCell(*row.cell, row.path);
        row.cell->setNeedsLayout();
    }
    tile();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    addUpdates([&](TableRowUpdates& updates) { updates.insertRows(paths, animation); });
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    addUpdates([&](TableRowUpdates& updates) { updates.deleteRows(paths, animation); });
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    addUpdates([&](TableRowUpdates& updates) { updates.reloadRows(paths, animation); });
}

void TableView::addUpdates(const std::function<void(TableRowUpdates&)>& add) {
    add(pendingUpdates_);
    // Within a block the changes wait for its end; outside one, a single call is a whole batch and
    // is applied at once.
    if (updateDepth_ > 0 || pendingUpdates_.isEmpty()) return;
    // The batch is taken out before it is applied, so changes made by the data source or delegate
    // on the way start a new one.
    applyUpdates(std::exchange(pendingUpdates_, {}));
}

// The mapping must give a path for each row in view, so deleted rows have to leave visibleRows_
// before this runs. The selection and the Delete button may map to none and are then cleared.
// Sorting again is needed because a moved row can pass others.
template <class Remap>
void TableView::remapState(const Remap& remap) {
    for (auto& row : visibleRows_) row.path = *remap(row.path);
    std::sort(visibleRows_.begin(), visibleRows_.end(),
              [](const VisibleRow& a, const VisibleRow& b) { return a.path < b.path; });
    if (selected_) selected_ = remap(*selected_);
    if (confirming_) confirming_ = remap(*confirming_);
}

void TableView::applyUpdates(const TableRowUpdates& updates) {
    auto keep = weak_from_this().lock();
    if (needsReload_) return reloadData();
    std::vector<int> before;
    for (int section = 0; section < numberOfSections(); ++section) before.push_back(layout_.numberOfRows(section));
    // Checked before anything is touched: when the changes do not add up to the data source's new
    // counts, a full reload takes their place.
    std::string problem = updates.problemWith(before, rowCountsFromDataSource());
    if (!problem.empty()) {
        HVLog("TableView: %s; reloading every row", problem.c_str());
        return reloadData();
    }
    // The changes name the rows as they were before the drag: a row still
    // being dragged goes back to its place, its move not made.
    cancelRowMove();
    auto isChanged = [&](const IndexPath& path) {
        return std::binary_search(updates.deleted().begin(), updates.deleted().end(), path) ||
               std::binary_search(updates.reloaded().begin(), updates.reloaded().end(), path);
    };
    // Has to come before the rows are taken out below, as the button's cell is found through
    // visibleRows_.
    if (confirming_ && isChanged(*confirming_)) showDeleteConfirmation(std::nullopt, false);
    std::vector<std::pair<std::shared_ptr<TableViewCell>, TableViewRowAnimation>> leaving;
    // Reloaded rows give up their cells like deleted ones. Their places are then empty, so the
    // tiling asks the data source for new cells.
    std::erase_if(visibleRows_, [&](const VisibleRow& row) {
        if (!isChanged(row.path)) return false;
        bool deleted = std::binary_search(updates.deleted().begin(), updates.deleted().end(), row.path);
        leaving.emplace_back(row.cell, deleted ? updates.deleteAnimation() : updates.reloadAnimation());
        return true;
    });
    // The old places are needed later, to start rows that come into view from where they were.
    TableLayout old = layout_;
    updateLayout(updates);
    remapState([&](const IndexPath& path) { return updates.pathAfter(path); });
    if (!updates.isAnimated()) {
        // Recycled before the tile, so that the same cells can serve the rows that now come into
        // view.
        for (auto& [cell, animation] : leaving) recycle(cell);
        for (auto& row : visibleRows_) configureCell(*row.cell, row.path);
        updateContentSize();
        return tile();
    }
    animateUpdates(updates, old, std::move(leaving));
}

void TableView::updateLayout(const TableRowUpdates& updates) {
    const auto& deleted = updates.deleted();
    // From the last to the first, since the paths are those before the changes: if row 1 went
    // first, the old row 3 would be row 2 and the next removal would hit the wrong one.
    for (auto at = deleted.rbegin(); at != deleted.rend(); ++at) layout_.removeRow(*at);
    // Inserted paths name the final places, so in ascending order each place is right when its
    // turn comes.
    for (const IndexPath& path : updates.inserted()) layout_.insertRow(path, askRowHeight(path));
    for (const IndexPath& path : updates.reloaded()) {
        // There is a path here because problemWith turns down a row that is both deleted and
        // reloaded.
        IndexPath after = *updates.pathAfter(path);
        layout_.setRowHeight(after, askRowHeight(after));
    }
}

// Where a coming row starts and a leaving one ends. A row at 0 and 320 wide lies at 320 for Right
// and at -320 for Left; Top and Bottom shift it by its own height, and the rest stay in place.
Rect TableView::shownFrame(const Rect& frame, TableViewRowAnimation animation) const {
    switch (animation) {
        case TableViewRowAnimation::Right: return frame.offsetBy(frame.width(), 0);
        case TableViewRowAnimation::Left: return frame.offsetBy(-frame.width(), 0);
        case TableViewRowAnimation::Top: return frame.offsetBy(0, -frame.height());
        case TableViewRowAnimation::Bottom: return frame.offsetBy(0, frame.height());
        default: return frame;
    }
}

// The rows that stay move from where they were to where they go; the rows
// that come or go slide or fade as their animation says, behind the others;
// rows that come into view come from where they were.
void TableView::animateUpdates(const TableRowUpdates& updates, const TableLayout& before,
                               std::vector<std::pair<std::shared_ptr<TableViewCell>, TableViewRowAnimation>> leaving) {
    // Read before the content size and the tiling change any frames. updateLayout has changed just
    // the numbers, so the views still stand where they were.
    std::vector<std::pair<View*, Rect>> starts;
    for (auto& row : visibleRows_) starts.emplace_back(row.cell.get(), row.cell->frame());
    for (auto& header : visibleHeaders_) starts.emplace_back(header.view.get(), header.view->frame());
    updating_ = true;
    updateContentSize();
    updating_ = false;
    // Nothing is recycled here, so a row pushed out of view can be seen going there.
    tileRows(bounds().minY(), bounds().maxY(), false);
    tileHeaders();
    placeOverlays();
    std::vector<std::pair<std::shared_ptr<TableViewCell>, Rect>> finals;
    for (auto& row : visibleRows_) {
        Rect final = cellFrame(row.path);
        finals.emplace_back(row.cell, final);
        auto started = std::find_if(starts.begin(), starts.end(), [&](auto& s) { return s.first == row.cell.get(); });
        std::optional<IndexPath> was = updates.pathBefore(row.path);
        bool reloaded = was && std::binary_search(updates.reloaded().begin(), updates.reloaded().end(), *was);
        if (started != starts.end()) {
            configureCell(*row.cell, row.path);
            // configureCell has just put the cell at its final frame, so the start has to be set
            // after it.
            row.cell->setFrame(started->second);
        } else if (was && !reloaded) {
            // The row existed but had no cell in view, so it sets out from its place in the old
            // layout, at its final sides.
            TableLayout::Span span = before.row(*was);
            row.cell->setFrame({final.minX(), span.top, final.width(), span.height});
        } else {
            auto animation = reloaded ? updates.reloadAnimation() : updates.insertAnimation();
            row.cell->setFrame(shownFrame(final, animation));
            if (fades(animation)) row.cell->setAlpha(0);
            insertSubview(row.cell, cellInsertionIndex());
        }
    }
    std::vector<std::pair<View*, Rect>> headerFinals;
    for (auto& header : visibleHeaders_) {
        // tileHeaders has already moved the headers, so this frame is the end; the start is put
        // back on the next lines.
        headerFinals.emplace_back(header.view.get(), header.view->frame());
        auto started = std::find_if(starts.begin(), starts.end(), [&](auto& s) { return s.first == header.view.get(); });
        if (started != starts.end()) header.view->setFrame(started->second);
    }
    std::vector<std::shared_ptr<TableViewCell>> gone;
    std::erase_if(leaving, [&](auto& entry) {
        auto& [cell, animation] = entry;
        // In a batch where other changes are animated, cells that leave without animation go at
        // once.
        if (animation == TableViewRowAnimation::None) {
            recycle(cell);
            return true;
        }
        insertSubview(cell, cellInsertionIndex());
        gone.push_back(cell);
        // Listed so that a reload during the animation can take these cells back before the
        // completion comes.
        leavingCells_.push_back(cell);
        return false;
    });
    // The block refers to locals of this method, so it has to run before the method returns. The
    // completion holds its own copies and a weak pointer instead, and does nothing if the table is
    // gone by then.
    Animator::animate(
        kRowAnimationDuration,
        [&] {
            for (auto& [cell, final] : finals) {
                cell->setFrame(final);
                cell->setAlpha(1);
            }
            for (auto& [view, final] : headerFinals) view->setFrame(final);
            for (auto& [cell, animation] : leaving) {
                cell->setFrame(shownFrame(cell->frame(), animation));
                if (fades(animation)) cell->setAlpha(0);
            }
        },
        [weak = weak_from_this(), gone](bool) {
            if (auto table = locked(weak)) table->finishLeaving(gone);
        });
}

void TableView::finishLeaving(const std::vector<std::shared_ptr<TableViewCell>>& cells) {
    for (auto& cell : cells) {
        auto at = std::find(leavingCells_.begin(), leavingCells_.end(), cell);
        // A reload may have recycled the cell already; doing it again would put one cell into its
        // queue twice, and two rows could be given the same one.
        if (at == leavingCells_.end()) continue;
        leavingCells_.erase(at);
        recycle(cell);
    }
    // The rows pushed out of view went there first.
    tile();
}

}  // namespace hv
