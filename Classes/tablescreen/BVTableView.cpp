/*
 * Turns touches in the table into calls on a weakly held base delegate. Both recognisers are
 * filtered by takesTouch; a press then looks up its row and a swipe its direction. The delegate is
 * locked at the moment of each call, so one that is gone gets none and the table carries on. The
 * spinner pointer is kept up by the two subview hooks.
 */
#include "BVTableView.h"

#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/SwipeGestureRecognizer.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/Touch.h"

namespace hv {

namespace {

constexpr TimeInterval kUnhighlightDelay = 0.3;

}  // namespace

BVTableView::BVTableView(const Rect& frame, TableViewStyle style)
    : TableView(frame, style), unhighlight_([this] { doUnhighlight(); }) {
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->addTarget([this](GestureRecognizer& recognizer) { directPlay(recognizer); });
    auto swipe = std::make_shared<SwipeGestureRecognizer>();
    swipe->addTarget([this](GestureRecognizer& recognizer) { doSwipe(recognizer); });
    for (const std::shared_ptr<GestureRecognizer>& recognizer :
         {std::shared_ptr<GestureRecognizer>(press), std::shared_ptr<GestureRecognizer>(swipe)}) {
        recognizer->setShouldReceiveTouch([this](GestureRecognizer&, const Touch& touch) { return takesTouch(touch); });
        addGestureRecognizer(recognizer);
    }
}

// Only a row's content or the table itself: a control inside a cell keeps
// its touches.
bool BVTableView::takesTouch(const Touch& touch) {
    Point point = touch.locationInView(this);
    View* hit = hitTest(point);
    if (hit == this) return true;
    std::optional<IndexPath> path = indexPathForRowAtPoint(point);
    TableViewCell* cell = path ? cellForRowAtIndexPath(*path) : nullptr;
    return cell && hit == &cell->contentView();
}

void BVTableView::didAddSubview(View* view) {
    if (view->tag() == kSpinnerTag) {
        spinner_ = view;
    } else if (spinner_) {
        bringSubviewToFront(spinner_);
    }
}

void BVTableView::willRemoveSubview(View* view) {
    // spinner_ is a plain pointer; without this reset the next added subview would make
    // didAddSubview raise a view that has left the table.
    if (view->tag() == kSpinnerTag) spinner_ = nullptr;
}

void BVTableView::touchesBegan(const TouchList& touches) {
    if (auto delegate = baseDelegate_.lock()) delegate->hitNotification(touches);
    TableView::touchesBegan(touches);
}

// A press acts once, when it is recognised.
void BVTableView::directPlay(GestureRecognizer& recognizer) {
    if (!allowsSelection() || recognizer.state() != GestureState::Began) return;
    std::optional<IndexPath> path = indexPathForRowAtPoint(recognizer.locationInView(this));
    if (!path) return;
    // The timer's callback takes no argument, so doUnhighlight reads the row from this member 0.3
    // later.
    unhighlightPath_ = *path;
    unhighlight_.schedule(kUnhighlightDelay);
    deselectRowAtIndexPath(*path, true);
    directPlayWithIndexPath(*path);
}

void BVTableView::directPlayWithIndexPath(const IndexPath& path) {
    if (auto delegate = baseDelegate_.lock()) delegate->directPlayWithIndexPath(path);
}

void BVTableView::doUnhighlight() {
    // The cell is looked up afresh when the timer fires; a row that has no cell by then is
    // skipped.
    if (TableViewCell* cell = cellForRowAtIndexPath(unhighlightPath_)) cell->setHighlighted(false, true);
}

void BVTableView::doSwipe(GestureRecognizer& recognizer) {
    if (recognizer.state() != GestureState::Ended) return;
    unsigned direction = static_cast<SwipeGestureRecognizer&>(recognizer).direction();
    // Left needs the left bit without the right one; a mask with both bits, or with neither,
    // counts as right.
    int code = (direction & SwipeRight) || !(direction & SwipeLeft) ? BVBaseDelegate::kSwipeRight
                                                                   : BVBaseDelegate::kSwipeLeft;
    auto delegate = baseDelegate_.lock();
    // willSwipe is asked for both directions and false ends the matter. A left swipe goes no
    // further than this call.
    if (!delegate || !delegate->willSwipe(code)) return;
    if (code == BVBaseDelegate::kSwipeRight) delegate->backOut();
}

}  // namespace hv
