#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/IndexPath.h"
#include "ScrollView.h"
#include "TableLayout.h"
#include "TableRowMove.h"
#include "TableRowUpdates.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "TableViewTypes.h"

namespace hv {

class SwipeGestureRecognizer;
class TableHeaderView;
class TableSectionIndexView;
class TableViewCell;

// The platform's table view: sections of rows in one column on a scroll
// view, plain (a section's header stays pinned at the top while its rows
// pass under it) or grouped. Only the rows in view have cells: a cell that
// leaves the view goes to the reuse queue of its identifier, where the data
// source takes it back (dequeueReusableCellWithIdentifier), so scrolling
// 10,000 rows makes no more cells than fit at once, plus one per
// identifier. Heights are kept as running sums, so the row at an offset is
// found in logarithmic time. A header view that leaves the view leaves the
// table (the screens keep pools of them).
//
// The section index: titles at the right edge, shown when the table has at
// least sectionIndexMinimumDisplayRowCount rows; touching or dragging over
// a title scrolls the section the data source names to the top.
//
// Touches: a touch on a row highlights it (a drag that becomes a scroll
// takes the highlight away again), a tap selects it and tells the delegate.
// While editing each row shows its editing control (delete or insert) at
// its left and is indented; a tap on a delete control shows the row's
// Delete button, whose tap commits. Outside editing a swipe to the left on
// a row that can be edited shows the Delete button too. Rows that can move
// show a reorder control while editing; dragging it moves the row.
//
// Data source and delegate are not owned; once gone they are not asked.
// Main thread only.
class TableView : public ScrollView {
public:
    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;
    std::string className() const override { return "TableView"; }
    TableViewStyle style() const { return style_; }

    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    // Asks the data source and delegate for everything again; the visible
    // cells go to their reuse queues and the rows in view get cells anew.
    void reloadData();
    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;

    // Rows all of one height unless the delegate has heights of its own.
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    const Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& color);
    int sectionIndexMinimumDisplayRowCount() const { return indexMinimumRows_; }
    void setSectionIndexMinimumDisplayRowCount(int rows);
    // Whether the index shows now (rows enough, titles given).
    bool showsSectionIndex() const;
    const std::vector<std::string>& sectionIndexTitles() const { return indexTitles_; }
    // What touching an index title does, as the finger would: its section
    // at the top. False for a title the index does not hold.
    bool touchSectionIndexTitle(const std::string& title);
    // Where the title shows in the index, in the table's coordinates; empty
    // while the index does not show or holds no such title.
    Rect rectForSectionIndexTitle(const std::string& title) const;
    // Above the first section, as wide as the table and as high as its own
    // frame; it scrolls with the rows. nullptr for none.
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    // Below the last section, as wide as the table and as high as its own
    // frame; it scrolls with the rows. nullptr for none.
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    // Behind the rows, filling the table's bounds; nullptr for none.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    // Cells.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The cell of a row in view; nullptr for a row out of view.
    TableViewCell* cellForRowAtIndexPath(const IndexPath& path) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::vector<TableViewCell*> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    // The header view shown for a section in view, when it has one.
    View* headerViewForSection(int section) const;

    // Geometry, in the table's content coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    Rect rectForRowAtIndexPath(const IndexPath& path) const;
    Rect rectForSection(int section) const;
    Rect rectForHeaderInSection(int section) const;
    void scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated);

    // Changes to the rows the data source already answers for; the rows
    // around move to make room or close the gap. Between beginUpdates and
    // endUpdates the changes are taken together; a block without changes
    // asks every row's height again and lays the visible rows out anew.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);

    // Selection (one row at a time).
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // Selects without telling the delegate, scrolled as the position says.
    void selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);

    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);

    void layoutSubviews() override;
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;

protected:
    void contentOffsetDidChange() override;

private:
    // A cell's parts reach the table through these.
    friend class TableViewCell;
    struct VisibleRow {
        IndexPath path;
        std::shared_ptr<TableViewCell> cell;
    };
    struct VisibleHeader {
        int section;
        std::shared_ptr<View> view;
    };
    // What the data source and the delegate say.
    void rebuildLayout();
    double headerHeight(TableViewDelegate* delegate, int section, const std::string& title);
    double askRowHeight(const IndexPath& path);
    std::vector<int> rowCountsFromDataSource();
    void updateContentSize();
    double groupInset() const;

    // The cells and headers in view.
    void tile();
    void tileRows(double top, double bottom, bool recycleOutside);
    void tileHeaders();
    void placeOverlays();
    void placeTableHeader();
    void placeTableFooter();
    Rect cellFrame(const IndexPath& path) const;
    Rect headerFrame(int section) const;
    std::shared_ptr<TableViewCell> makeCell(const IndexPath& path);
    void configureCell(TableViewCell& cell, const IndexPath& path);
    void configureEditing(TableViewCell& cell, const IndexPath& path);
    std::shared_ptr<View> makeHeader(int section);
    void removeHeader(const VisibleHeader& header);
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    void recycleAll();
    size_t cellInsertionIndex() const;
    std::vector<VisibleRow>::const_iterator findRow(const IndexPath& path) const;

    // Touches and selection.
    bool canSelectRows() const;
    TableViewCell* cellUnder(const Touch& touch) const;
    bool takesForScrolling(const Touch& touch) const;
    void selectByUser(const IndexPath& path);
    void setCellSelected(const IndexPath& path, bool selected, bool animated);

    // Editing: the parts of a cell, the Delete button, a swipe, a move.
    void editingControlTapped(TableViewCell& cell);
    void accessoryButtonTapped(TableViewCell& cell);
    void deleteButtonTapped(TableViewCell& cell);
    void showDeleteConfirmation(const std::optional<IndexPath>& path, bool animated);
    std::optional<IndexPath> swipeTarget(Point point);
    void swiped();
    void rowMoveFollowed(TableViewCell& cell, Point location);
    void rowMoveEnded();
    void cancelRowMove();
    // The delegate's place for the row at the proposal, kept inside the table.
    IndexPath moveTarget(const IndexPath& from, const IndexPath& proposed);
    IndexPath checkedMoveTarget(const IndexPath& from, const IndexPath& target) const;
    void placeRows();

    // Inserted, deleted and reloaded rows.
    void addUpdates(const std::function<void(TableRowUpdates&)>& add);
    void applyUpdates(const TableRowUpdates& updates);
    void relayVisibleRows();
    void updateLayout(const TableRowUpdates& updates);
    void animateUpdates(const TableRowUpdates& updates, const TableLayout& before,
                        std::vector<std::pair<std::shared_ptr<TableViewCell>, TableViewRowAnimation>> leaving);
    Rect shownFrame(const Rect& frame, TableViewRowAnimation animation) const;
    void finishLeaving(const std::vector<std::shared_ptr<TableViewCell>>& cells);
    template <class Remap>
    void remapState(const Remap& remap);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = 44;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_;
    int indexMinimumRows_ = 0;
    std::vector<std::string> indexTitles_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    bool allowsSelection_ = true;
    bool allowsSelectionDuringEditing_ = false;
    std::optional<IndexPath> selected_;
    bool editing_ = false;

    TableLayout layout_;
    std::vector<std::string> headerTitles_;
    bool needsReload_ = true;
    std::vector<VisibleRow> visibleRows_;
    std::vector<VisibleHeader> visibleHeaders_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reuseQueues_;
    std::vector<std::shared_ptr<TableHeaderView>> headerPool_;
    // Cells on their way out of an animated change, recycled at its end.
    std::vector<std::shared_ptr<TableViewCell>> leavingCells_;
    std::shared_ptr<TableSectionIndexView> indexView_;
    std::shared_ptr<SwipeGestureRecognizer> swipe_;
    int updateDepth_ = 0;
    TableRowUpdates pendingUpdates_;
    // While an update moves the rows, the offset's changes do not tile.
    bool updating_ = false;
    std::optional<TableRowMove> move_;
    std::weak_ptr<TableViewCell> movingCell_;
    std::weak_ptr<TableViewCell> touchedCell_;
    Point touchStart_;
    std::optional<IndexPath> confirming_;
};

}  // namespace hv
