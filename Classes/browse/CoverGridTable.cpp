/*
 * Ties one screen's table to its CoverGrid. The screen's state is asked through functions at the
 * time of use, so calls made before a table exists do nothing. A pinch goes from the recogniser
 * through pinch() to the grid, which calls back to reload the table and to schedule the scroll to
 * the anchor row.
 */
#include "CoverGridTable.h"

#include <climits>

#include "Classes/appstate/AppState.h"
#include "Classes/tablescreen/NPUISegmentedControl.h"
#include "CoverGrid.h"
#include "Platform/UI/PinchGestureRecognizer.h"
#include "Platform/UI/TableView.h"

namespace hv {

// The timer's function reads anchorRow_ and the table when it runs, not when it is scheduled, so
// it scrolls to the row stored last.
CoverGridTable::CoverGridTable(CoverGrid& grid, Screen screen)
    : grid_(grid), screen_(std::move(screen)), scrollToAnchor_([this] {
          if (TableView* table = screen_.table())
              table->scrollToRowAtIndexPath(anchorRow_, TableViewScrollPosition::None, false);
      }) {}

std::optional<std::string> CoverGridTable::newMode(Control& control, const std::string& current, const char* key) {
    auto* modes = dynamic_cast<NPUISegmentedControl*>(&control);
    Value mode = modes ? modes->mode() : Value();
    if (!mode.isString() || mode.string() == current) return std::nullopt;
    AppState::add(mode, Value(key));
    return mode.string();
}

std::optional<std::string> CoverGridTable::restore(const char* modeKey, const char* listMode, const char* coverMode,
                                                   NPUISegmentedControl* control) {
    // Runs before the mode is checked, so the cover size comes back even when the stored mode is
    // rejected.
    CoverGrid::restoreCoverSize();
    Value stored = AppState::get(modeKey);
    if (!stored.isString() || (stored.string() != listMode && stored.string() != coverMode)) return std::nullopt;
    if (control) control->setMode(stored);
    return stored.string();
}

void CoverGridTable::showPinchRecognizer(std::weak_ptr<ViewController> owner) {
    TableView* table = screen_.table();
    if (!table) return;
    CoverGrid::showPinchRecognizer(*table, screen_.coverMode(), [this, owner](GestureRecognizer& recognizer) {
        // The screen owns this object, so a living owner means the captured this is still valid.
        if (owner.lock()) pinch(recognizer);
    });
}

void CoverGridTable::setIndexMinimum() {
    TableView* table = screen_.table();
    if (!table) return;
    int minimum = screen_.minRowsForIndex();
    // The screen counts items while the table counts grid rows: a minimum of 20 items at 4 per row
    // becomes 5 rows. INT_MAX goes through undivided, as a quotient would be an ordinary, lower
    // threshold.
    table->setSectionIndexMinimumDisplayRowCount(minimum == INT_MAX ? minimum : minimum / screen_.itemsPerRow());
}

void CoverGridTable::reload() {
    setIndexMinimum();
    if (TableView* table = screen_.table()) table->reloadData();
}

void CoverGridTable::pinch(GestureRecognizer& recognizer) {
    auto* pinch = dynamic_cast<PinchGestureRecognizer*>(&recognizer);
    TableView* table = screen_.table();
    if (!pinch || !table) return;
    grid_.pinch(*pinch, *table,
                {screen_.itemsPerRow, [this] { reload(); },
                 [this](const IndexPath& row) {
                     anchorRow_ = row;
                     scrollToAnchor_.schedule(0);
                 }});
}

}  // namespace hv
