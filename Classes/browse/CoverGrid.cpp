/*
 * Resizes album covers by pinch and supplies the images and spoken labels of the list/covers
 * control. The size itself lives in AVCellCovers, outside any one grid, and a pinch step also
 * writes it to AppState, from where restoreCoverSize brings it back. A grid object holds just what
 * a running pinch needs from its first step: the start size and the anchor item.
 */
#include "CoverGrid.h"

#include <cmath>

#include "Classes/cells/AVCellCovers.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/tablescreen/UIViewHovra4iPad.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

std::shared_ptr<DrawableImage> CoverGrid::listImage() { return DrawableImage::imageNamed("list_icon_on.png"); }

std::shared_ptr<DrawableImage> CoverGrid::coverImage() { return DrawableImage::imageNamed("cover_icon_on.png"); }

void CoverGrid::labelViewModes(NPUISegmentedControl& control, const std::string& listMode,
                               const std::string& coverMode) {
    control.setAccessibilityLabelForMode(StringTable::text("Show in list view", "Show in list view"), Value(listMode));
    control.setAccessibilityLabelForMode(StringTable::text("Show in cover view", "Show in cover view"),
                                         Value(coverMode));
}

// The finite and magnitude tests come before the cast, because converting a double that int can't
// hold is undefined. A missing, non-numeric or huge value such as 1e12 leaves the current size
// alone.
void CoverGrid::restoreCoverSize() {
    Value stored = AppState::get(kCoverSizeKey);
    if (!stored.isNumber()) return;
    double size = stored.doubleValue();
    if (std::isfinite(size) && std::fabs(size) < 1e6) AVCellCovers::setCoverSize(int(size));
}

void CoverGrid::showPinchRecognizer(TableView& table, bool wanted, std::function<void(GestureRecognizer&)> action) {
    PinchGestureRecognizer* present = pinchGestureRecognizer(table);
    if (wanted && !present) {
        auto pinch = std::make_shared<PinchGestureRecognizer>();
        pinch->addTarget(std::move(action));
        table.addGestureRecognizer(pinch);
    } else if (!wanted && present) {
        table.removeGestureRecognizer(present);
    }
}

void CoverGrid::pinch(PinchGestureRecognizer& recognizer, TableView& table, const PinchHooks& hooks) {
    std::optional<IndexPath> pinched = table.indexPathForRowAtPoint(recognizer.locationInView(&table));
    int before = hooks.itemsPerRow();
    if (recognizer.state() == GestureState::Began) {
        startSize_ = AVCellCovers::coverSize();
        // The anchor is an item index, not a row, so it survives a change of covers per row. Row 5
        // at 4 per row gives item 20, which is row 6 once 3 fit.
        anchor_ = pinched ? std::optional<IndexPath>(IndexPath{(*pinched)[0], (*pinched)[1] * before}) : std::nullopt;
    }
    // The scale counts from the start of the gesture, so it multiplies the start size: 150 at
    // scale 1.2 gives 180. Applying it to the current size would compound at each step.
    AVCellCovers::setCoverSize(int(std::lround(startSize_ * recognizer.scale())));
    AppState::add(Value(double(float(AVCellCovers::coverSize()))), Value(kCoverSizeKey));
    int after = hooks.itemsPerRow();
    if (after == before) {
        table.beginUpdates();
        for (TableViewCell* cell : table.visibleCells()) cell->setNeedsLayout();
        table.endUpdates();
        if (pinched) table.scrollToRowAtIndexPath(*pinched, TableViewScrollPosition::None, false);
        return;
    }
    hooks.reload();
    if (anchor_) hooks.scrollLater(IndexPath{(*anchor_)[0], (*anchor_)[1] / std::max(after, 1)});
}

}  // namespace hv
