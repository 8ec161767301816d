#include "ViewDriver.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Animator.h"
#include "EditMenuBar.h"
#include "PanGestureRecognizer.h"
#include "PickerView.h"
#include "ScrollView.h"
#include "SegmentedControl.h"
#include "Slider.h"
#include "Switch.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextView.h"
#include "WebView.h"
#include "Window.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Utf8.h"

namespace hv {

namespace {

// The view itself or the nearest view holding it that is a T.
template <class T>
T* enclosing(View& view) {
    for (View* at = &view; at; at = at->superview()) {
        if (auto* found = dynamic_cast<T*>(at)) return found;
    }
    return nullptr;
}

constexpr TimeInterval kDragDuration = 0.3;
constexpr TimeInterval kFlickDuration = 0.1;
// Long enough for the finger to lift without velocity.
constexpr TimeInterval kHoldBeforeLifting = 2 * PanGestureRecognizer::kVelocityWindow;
// How far from a scroll view's edges a scrolling stroke stays.
constexpr double kStrokeMargin = 20;
// More strokes than any content asks for: a scroll view that stops moving ends them sooner.
constexpr int kMostStrokes = 10000;

bool visibleInTree(const View& view) {
    for (const View* v = &view; v; v = v->superview()) {
        if (v->isHidden() || v->alpha() <= 0) return false;
    }
    return true;
}

// Every visible view that matches, depth first.
void collectMatches(View& view, const std::function<bool(const View&)>& matches, std::vector<View*>& found) {
    if (view.isHidden()) return;
    if (matches(view)) found.push_back(&view);
    for (auto& sub : view.subviews()) collectMatches(*sub, matches, found);
}

// The first match a finger at its middle reaches now, else the first: a
// control covered by a popover gives way to one of the same name on it, as
// a person taps what shows.
View* findFirst(View& view, const std::function<bool(const View&)>& matches) {
    std::vector<View*> found;
    collectMatches(view, matches, found);
    Window* window = dynamic_cast<Window*>(&view);
    if (!window) window = view.window();
    for (View* candidate : found) {
        if (!window) break;
        Point middle = candidate->convertPointTo({candidate->bounds().midX(), candidate->bounds().midY()}, nullptr);
        View* hit = window->hitTest(middle);
        if (hit && hit->isDescendantOf(candidate)) return candidate;
    }
    return found.empty() ? nullptr : found.front();
}

// By label, else by shown text.
View* findNamed(View& within, const std::string& name) {
    View* view = findFirst(within, [&](const View& v) { return v.accessibilityLabel() == name; });
    return view ? view : findFirst(within, [&](const View& v) { return v.displayedText() == name; });
}

// At most this many rows a stroke of the finger turns a picker's wheel.
constexpr int kRowsAStroke = 2;

}  // namespace

ViewDriver::ViewDriver(Window& window, Wait wait) : window_(window), wait_(std::move(wait)) {}

View* ViewDriver::findByLabel(const std::string& label) const {
    return findFirst(window_, [&](const View& v) { return v.accessibilityLabel() == label; });
}

View* ViewDriver::findByText(const std::string& text) const {
    return findFirst(window_, [&](const View& v) { return v.displayedText() == text; });
}

View* ViewDriver::findByValue(const std::string& value) const {
    return findFirst(window_, [&](const View& v) { return v.accessibilityValue() == value; });
}

View* ViewDriver::findByTagPath(const std::vector<int>& tags) const {
    View* view = &window_;
    for (int tag : tags) {
        if (!view) return nullptr;
        view = view->viewWithTag(tag);
    }
    return view;
}

View* ViewDriver::findByNamePath(const std::vector<std::string>& names) const {
    View* view = &window_;
    const std::string* outer = nullptr;
    for (const std::string& name : names) {
        if (!view) return nullptr;
        View* within = view;
        view = findNamed(*within, name);
        // A row's label names what else the row holds: "Row" > "Delete"
        // is its editing control, "Delete Row".
        auto* row = view || within == &window_ ? nullptr : enclosing<TableViewCell>(*within);
        if (row) view = findNamed(*row, name);
        if (row && !view) view = findNamed(*row, name + " " + *outer);
        outer = &name;
    }
    return view == &window_ ? nullptr : view;
}

void ViewDriver::settle() {
    constexpr TimeInterval kStep = 0.05;
    constexpr int kMostSteps = 40;
    for (int step = 0; step < kMostSteps && Animator::shared().isBusy(); ++step) wait_(kStep);
}

bool ViewDriver::shown(const View& view) {
    problem_.clear();
    if (view.window() != &window_) {
        problem_ = "not in the window";
        return false;
    }
    if (!visibleInTree(view)) {
        problem_ = "hidden";
        return false;
    }
    return true;
}

// A person first scrolls to a view that a scrolling list holds out of
// sight, as far as it takes to see the part to touch.
void ViewDriver::scrollIntoSight(View& view, const Rect& area) {
    for (View* holder = view.superview(); holder; holder = holder->superview()) {
        auto* list = dynamic_cast<ScrollView*>(holder);
        if (!list) continue;
        Rect inList = view.convertRectTo(area, list);
        Point middle{inList.midX(), inList.midY()};
        if (list->bounds().contains(middle)) continue;
        list->scrollRectToVisible(inList, false);
        window_.layoutIfNeeded();
    }
}

bool ViewDriver::reachablePoint(View& view, const Rect& area, Point& point, bool toHolder) {
    settle();
    if (!shown(view)) return false;
    // A person touches what the last frame showed, which was laid out.
    window_.layoutIfNeeded();
    scrollIntoSight(view, area);
    auto reaches = [&](Point inView) {
        point = view.convertPointTo(inView, nullptr);
        View* hit = window_.hitTest(point);
        return hit && (hit->isDescendantOf(&view) || (toHolder && view.isDescendantOf(hit)));
    };
    const Point middle{area.midX(), area.midY()};
    if (reaches(middle)) return true;
    // Its middle covered, a person touches a part of it that shows, as a
    // tap outside a popover lands beside it.
    constexpr int kCells = 5;
    for (int row = 0; row < kCells; ++row)
        for (int column = 0; column < kCells; ++column)
            if (reaches({area.minX() + area.width() * (column + 0.5) / kCells,
                         area.minY() + area.height() * (row + 0.5) / kCells}))
                return true;
    View* hit = window_.hitTest(view.convertPointTo(middle, nullptr));
    bool takesTouches = view.hitTest(middle) != nullptr;
    problem_ = takesTouches && hit ? "covered by " + hit->className() : "takes no touches (disabled or not interactive)";
    return false;
}

bool ViewDriver::tapAt(View& view, const Rect& area) {
    Point point;
    if (!reachablePoint(view, area, point)) return false;
    int id = nextTouchId_++;
    window_.touchDown(id, point);
    window_.touchUp(id, point);
    return true;
}

bool ViewDriver::tap(View& view) { return tapAt(view, view.bounds()); }

bool ViewDriver::rightClick(View& view) {
    Point point;
    if (!reachablePoint(view, view.bounds(), point)) return false;
    window_.secondaryClick(point);
    return true;
}

bool ViewDriver::longPress(View& view, TimeInterval hold) {
    if (!press(view)) return false;
    wait_(hold);
    release();
    return true;
}

bool ViewDriver::pinch(View& view, double scale) {
    constexpr double kHalfSpan = 50;
    constexpr int kSteps = 10;
    Point middle;
    if (!(scale > 0) || !std::isfinite(scale)) {
        problem_ = "no such scale";
        return false;
    }
    if (!reachablePoint(view, view.bounds(), middle)) return false;
    int first = nextTouchId_++, second = nextTouchId_++;
    auto finger = [&](double side, double span) { return Point{middle.x + side * span, middle.y}; };
    window_.touchDown(first, finger(-1, kHalfSpan));
    window_.touchDown(second, finger(1, kHalfSpan));
    double span = kHalfSpan;
    for (int step = 1; step <= kSteps; ++step) {
        wait_(kDragDuration / kSteps);
        span = kHalfSpan * (1 + (scale - 1) * step / kSteps);
        window_.touchMove(first, finger(-1, span));
        window_.touchMove(second, finger(1, span));
    }
    window_.touchUp(first, finger(-1, span));
    window_.touchUp(second, finger(1, span));
    return true;
}

bool ViewDriver::press(View& view) {
    release();
    if (!reachablePoint(view, view.bounds(), pressedAt_)) return false;
    pressed_ = nextTouchId_++;
    window_.touchDown(pressed_, pressedAt_);
    return true;
}

void ViewDriver::release() {
    if (pressed_ == 0) return;
    window_.touchUp(std::exchange(pressed_, 0), pressedAt_);
}

// Each touch carries the time the stroke's plan gives it, or a later one
// where the waits took longer: where they let no time pass (a script's
// driver) the finger still moves at the stroke's pace and lifts after its
// hold, never thrown by a stroke done in a few microseconds.
void ViewDriver::stroke(Point start, Point distance, TimeInterval duration, TimeInterval hold) {
    constexpr int kSteps = 10;
    const TimeInterval began = Clock::shared().now();
    auto timeAt = [&](TimeInterval intoStroke) { return std::max(Clock::shared().now(), began + intoStroke); };
    int id = nextTouchId_++;
    window_.touchDown(id, start, began);
    Point at = start;
    for (int step = 1; step <= kSteps; ++step) {
        if (duration > 0) wait_(duration / kSteps);
        at = {start.x + distance.x * step / kSteps, start.y + distance.y * step / kSteps};
        window_.touchMove(id, at, timeAt(duration * step / kSteps));
    }
    if (hold > 0) wait_(hold);
    window_.touchUp(id, at, timeAt(duration + hold));
}

// Across a paging view the stroke reaches past half a page, so that the
// page turns also where no time passes during it (a script's driver).
bool ViewDriver::swipe(View& view, SwipeDirection direction) {
    Point start;
    if (!reachablePoint(view, view.bounds(), start)) return false;
    constexpr double kDistance = 80;
    constexpr TimeInterval kSwipeDuration = 0.1;
    double dx = direction == SwipeRight ? 1 : direction == SwipeLeft ? -1 : 0;
    double dy = direction == SwipeDown ? 1 : direction == SwipeUp ? -1 : 0;
    double distance = kDistance;
    for (View* holder = &view; holder && dx != 0; holder = holder->superview()) {
        auto* pages = dynamic_cast<ScrollView*>(holder);
        if (pages && pages->isPagingEnabled()) {
            distance = std::max(distance, pages->bounds().width() / 2 + kDistance);
            break;
        }
    }
    stroke(start, {dx * distance, dy * distance}, kSwipeDuration, 0);
    return true;
}

bool ViewDriver::drag(View& view, Point distance) {
    Point start;
    if (!reachablePoint(view, view.bounds(), start, true)) return false;
    stroke(start, distance, kDragDuration, kHoldBeforeLifting);
    return true;
}

bool ViewDriver::drag(Point from, Point distance) {
    settle();
    problem_.clear();
    if (!window_.bounds().contains(from)) {
        problem_ = "outside the window";
        return false;
    }
    stroke(from, distance, kDragDuration, kHoldBeforeLifting);
    return true;
}

bool ViewDriver::slide(Slider& slider, double value) {
    double from = slider.positionOfValue(slider.value());
    Rect thumb{from - 1, slider.bounds().minY(), 2, slider.bounds().height()};
    Point start;
    if (!reachablePoint(slider, thumb, start)) return false;
    double to = slider.positionOfValue(std::clamp(value, slider.minimumValue(), slider.maximumValue()));
    stroke(start, {to - from, 0}, kDragDuration, 0);
    return true;
}

bool ViewDriver::moveRow(View& row, View& onto) {
    settle();
    problem_.clear();
    TableViewCell* moved = enclosing<TableViewCell>(row);
    TableViewCell* target = enclosing<TableViewCell>(onto);
    if (!moved || !target) {
        problem_ = "not in a table row";
        return false;
    }
    View* control = moved->reorderControl();
    if (!control) {
        problem_ = "the row shows no reorder control";
        return false;
    }
    Point start;
    if (!reachablePoint(*control, control->bounds(), start)) return false;
    // Its top where the target's top is puts it in the target's place going
    // up; going down its bottom where the target's bottom is, so that no
    // shorter row below the target counts as passed. Going down into another
    // section, the rows there have moved up by its height once it left its own.
    double dy = target->convertPointTo({0, 0}, nullptr).y - moved->convertPointTo({0, 0}, nullptr).y;
    TableView* table = enclosing<TableView>(*moved);
    auto from = table ? table->indexPathForCell(*moved) : std::nullopt;
    auto to = table ? table->indexPathForCell(*target) : std::nullopt;
    if (from && to && *from < *to) dy += target->bounds().height() - moved->bounds().height();
    if (from && to && (*from)[0] < (*to)[0]) dy -= moved->bounds().height();
    stroke(start, {0, dy}, kDragDuration, kHoldBeforeLifting);
    return true;
}

bool ViewDriver::flick(View& view, Point distance) {
    Point start;
    if (!reachablePoint(view, view.bounds(), start, true)) return false;
    stroke(start, distance, kFlickDuration, 0);
    return true;
}

bool ViewDriver::scrollBy(ScrollView& scroll, double dy) {
    settle();
    if (!shown(scroll)) return false;
    window_.layoutIfNeeded();
    const EdgeInsets& inset = scroll.contentInset();
    double lowest = -inset.top;
    double highest = std::max(lowest, scroll.contentSize().height + inset.bottom - scroll.bounds().height());
    double target = std::clamp(scroll.contentOffset().y + dy, lowest, highest);
    for (int strokes = 0; strokes < kMostStrokes && std::fabs(target - scroll.contentOffset().y) > 0.5; ++strokes) {
        Rect visible = scroll.bounds();
        double top = visible.minY() + inset.top + kStrokeMargin, bottom = visible.maxY() - inset.bottom - kStrokeMargin;
        double reach = bottom - top;
        if (reach <= PanGestureRecognizer::kMinimumMovement) {
            problem_ = "too small to drag";
            return false;
        }
        double step = std::clamp(target - scroll.contentOffset().y, -reach, reach);
        // Scrolling down, the finger goes up from near the bottom.
        Point start = scroll.convertPointTo({visible.midX(), step > 0 ? bottom : top}, nullptr);
        View* hit = window_.hitTest(start);
        if (!hit || !hit->isDescendantOf(&scroll)) {
            problem_ = hit ? "covered by " + hit->className() : "takes no touches (disabled or not interactive)";
            return false;
        }
        double before = scroll.contentOffset().y;
        stroke(start, {0, -step}, kDragDuration, kHoldBeforeLifting);
        settle();
        if (scroll.contentOffset().y == before) {
            problem_ = "does not scroll";
            return false;
        }
    }
    return true;
}

bool ViewDriver::touchIndexTitle(TableView& table, const std::string& title) {
    settle();
    if (!shown(table)) return false;
    window_.layoutIfNeeded();
    Rect place = table.rectForSectionIndexTitle(title);
    if (place.isEmpty()) {
        problem_ = table.showsSectionIndex() ? "no index title \"" + title + "\"" : "no section index";
        return false;
    }
    return tapAt(table, place);
}

bool ViewDriver::toggleSwitch(Switch& control) { return tap(control); }

bool ViewDriver::setSwitch(Switch& control, bool on) { return control.isOn() == on || toggleSwitch(control); }

Switch* ViewDriver::switchOf(View& view) {
    if (auto* control = dynamic_cast<Switch*>(&view)) return control;
    auto* row = enclosing<TableViewCell>(view);
    View* found = row ? findFirst(*row, [](const View& v) { return dynamic_cast<const Switch*>(&v) != nullptr; }) : nullptr;
    return static_cast<Switch*>(found);
}

PickerView* ViewDriver::shownPicker() const {
    View* found = findFirst(window_, [](const View& v) { return dynamic_cast<const PickerView*>(&v) != nullptr; });
    return static_cast<PickerView*>(found);
}

// Strokes of a few rows each, as a finger turns a wheel, each held still
// so the wheel comes to rest where it was left.
bool ViewDriver::pick(PickerView& picker, const std::string& title) {
    for (int component = 0; component < picker.numberOfComponents(); ++component) {
        for (int row = 0; row < picker.numberOfRowsInComponent(component); ++row) {
            if (picker.titleForRow(row, component) != title) continue;
            View& wheel = *picker.wheelView(component);
            while (int rows = picker.selectedRowInComponent(component) - row) {
                int before = picker.selectedRowInComponent(component);
                rows = std::clamp(rows, -kRowsAStroke, kRowsAStroke);
                if (!drag(wheel, {0, rows * PickerView::kRowHeight})) return false;
                settle();
                if (picker.selectedRowInComponent(component) != before) continue;
                problem_ = "the wheel does not turn";
                return false;
            }
            return true;
        }
    }
    problem_ = "no row shows \"" + title + "\"";
    return false;
}

bool ViewDriver::chooseSegment(SegmentedControl& control, int index) {
    if (index < 0 || index >= control.numberOfSegments()) {
        problem_ = "no such segment";
        return false;
    }
    return tapAt(control, control.segmentRect(index));
}

bool ViewDriver::chooseSegment(SegmentedControl& control, const std::string& label) {
    for (int index = 0; index < control.numberOfSegments(); ++index) {
        if (control.accessibilityLabelForSegment(index) == label) return chooseSegment(control, index);
    }
    problem_ = "no segment \"" + label + "\"";
    return false;
}

TextView* ViewDriver::findTextViewHolding(const std::string& text) const {
    return static_cast<TextView*>(findFirst(window_, [&](const View& v) {
        auto* textView = dynamic_cast<const TextView*>(&v);
        return textView && textView->text().find(text) != std::string::npos;
    }));
}

bool ViewDriver::selectText(TextView& view, const std::string& text) {
    if (!shown(view)) return false;
    size_t at = text.empty() ? std::string::npos : view.text().find(text);
    if (at == std::string::npos) {
        problem_ = "no \"" + text + "\" in the text";
        return false;
    }
    if (!view.isSelectable()) {
        problem_ = "the text cannot be selected";
        return false;
    }
    settle();
    view.selectByUser({utf16Length(std::string_view(view.text()).substr(0, at)), utf16Length(text)});
    return true;
}

bool ViewDriver::chooseMenuItem(const std::string& title) {
    View* item = findFirst(window_, [&](const View& v) {
        return dynamic_cast<const EditMenuBar*>(v.superview()) && v.accessibilityLabel() == title;
    });
    if (item) return tap(*item);
    // A page's selection menu is the web view's own.
    View* page = findFirst(window_, [&](const View& v) {
        auto* web = dynamic_cast<const WebView*>(&v);
        if (!web) return false;
        auto titles = web->selectionMenuTitles();
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    });
    if (page) return static_cast<WebView*>(page)->chooseSelectionMenuItem(title);
    problem_ = "the edit menu shows no \"" + title + "\"";
    return false;
}

WebView* ViewDriver::shownWebView() {
    auto* web = static_cast<WebView*>(findFirst(window_, [](const View& v) { return dynamic_cast<const WebView*>(&v); }));
    if (!web) problem_ = "no web view shows";
    return web;
}

bool ViewDriver::web(const std::string& text) {
    WebView* page = shownWebView();
    if (!page || !shown(*page)) return false;
    settle();
    if (page->activateElement(text)) return true;
    problem_ = "the page shows no link or button \"" + text + "\"";
    return false;
}

bool ViewDriver::selectWebText(const std::string& text) {
    WebView* page = shownWebView();
    if (!page || !shown(*page)) return false;
    if (page->selectText(text)) return true;
    problem_ = "no \"" + text + "\" in the page";
    return false;
}

bool ViewDriver::typeText(const std::string& text) {
    if (!window_.firstResponder()) {
        problem_ = "no first responder";
        return false;
    }
    window_.typeText(text);
    return true;
}

}  // namespace hv
