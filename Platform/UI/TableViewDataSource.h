#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/IndexPath.h"
#include "TableViewTypes.h"

namespace hv {

class TableView;
class TableViewCell;

// Where a table view's rows come from. Index paths are {section, row}.
// Everything but the row count and the cells has a default: one section, no
// header titles, no index, every row editable, none movable.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView& table, int section) = 0;
    // The cell for a row coming into view: one the table hands back with
    // dequeueReusableCellWithIdentifier when it has one, else a new one.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) = 0;

    // A section's header title; empty for none.
    virtual std::string titleForHeaderInSection(TableView&, int) { return {}; }
    // The titles of the section index at the right edge; empty for none.
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
    // The section a touched index title scrolls to the top.
    virtual int sectionForSectionIndexTitle(TableView&, const std::string&, int index) { return index; }

    virtual bool canEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    // The user tapped an insert control, or a delete control's Delete button
    // (or the Delete button a swipe to the left showed).
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
    // Only rows that can move show the reorder control while editing.
    virtual bool canMoveRowAtIndexPath(TableView&, const IndexPath&) { return false; }
    // The user dragged a row by its reorder control from one place to
    // another; the table shows it there already.
    virtual void moveRowAtIndexPath(TableView&, const IndexPath& /*from*/, const IndexPath& /*to*/) {}
};

}  // namespace hv
