#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/IndexPath.h"
#include "ScrollViewDelegate.h"
#include "TableViewTypes.h"

namespace hv {

class TableView;
class TableViewCell;
class View;

// What a table view tells and asks of its delegate, beyond its scrolling.
// Every question has the platform's default. A question the table should
// not ask at all is answered by a capability query: rows of their own
// heights only when hasRowHeights says so (else every row is rowHeight
// high, and a reload asks nothing per row).
class TableViewDelegate : public ScrollViewDelegate {
public:
    // Heights, asked once per row at each reload and kept as running sums.
    virtual bool hasRowHeights(TableView&) { return false; }
    virtual double heightForRowAtIndexPath(TableView&, const IndexPath&) { return 44; }

    // A header view for the section (nullptr: the title's standard header,
    // or none without a title), and its height (a negative height: the
    // standard one, 22 points with a title, else 0).
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual double heightForHeaderInSection(TableView&, int) { return -1; }

    // Just before a cell comes into view, filled and sized.
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}

    // Selection: the row to select instead (nullopt: none), then the news.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& path) { return path; }
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    // The detail disclosure button of a row was tapped.
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath&) {}

    // Editing.
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
        return TableViewCellEditingStyle::Delete;
    }
    virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, const IndexPath&) {
        return "Delete";
    }
    virtual bool shouldIndentWhileEditingRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    virtual int indentationLevelForRowAtIndexPath(TableView&, const IndexPath&) { return 0; }
    // Where a row being moved may go when the finger proposes a place.
    virtual IndexPath targetIndexPathForMoveFromRowAtIndexPath(TableView&, const IndexPath& /*from*/,
                                                               const IndexPath& proposed) {
        return proposed;
    }
};

}  // namespace hv
