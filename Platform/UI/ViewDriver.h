#pragma once

#include <functional>
#include <string>
#include <vector>

#include "SwipeGestureRecognizer.h"
#include "Platform/Foundation/Clock.h"

namespace hv {

class PickerView;
class ScrollView;
class SegmentedControl;
class Slider;
class Switch;
class TableView;
class TextView;
class View;
class WebView;
class Window;

// Drives a window as a person would, for tests and scripted runs: finds
// views by accessibility label, shown text or tag path, and taps,
// long-presses, right-clicks, swipes, drags, flicks, scrolls, touches index titles and
// types through the window's touch input, so the touch goes through
// hitTest and the gesture recognisers. An action on a
// view a finger cannot reach (hidden, covered, disabled, outside the
// window) fails and says why in problem(). As a person waits for a screen
// to come to rest, each touching action first lets running transitions
// end; what follows it is the caller's to wait for. Main thread only.
class ViewDriver {
public:
    // How the driver lets time pass (a long press holds for 1 s): tests
    // advance their ManualClock and run the loop.
    using Wait = std::function<void(TimeInterval)>;
    // Clearly past the longest wait of a press the screens have (the album
    // grid's menu opens 0.6 s into a press), so that a press held for the
    // default never lifts just as its menu comes.
    static constexpr TimeInterval kLongPressHold = 1.0;
    explicit ViewDriver(Window& window, Wait wait);

    // The first visible view, depth first, with the label or text; one a
    // finger reaches before one that something covers.
    View* findByLabel(const std::string& label) const;
    View* findByText(const std::string& text) const;
    // The first visible view that speaks the value (a button's "Turn Off Kitchen").
    View* findByValue(const std::string& value) const;
    // Each tag looked up inside the view found for the one before.
    View* findByTagPath(const std::vector<int>& tags) const;
    // Each name (a label, else a shown text) looked up inside the view
    // found for the one before: "Players" > "Volume"; a name not inside a
    // table row's label is looked up in its whole row (also as the name
    // followed by the label), so a row's editing control and accessory
    // button are reached by its label: "Server" > "Delete" (labelled
    // "Delete Server"), "Server" > "More Info".
    View* findByNamePath(const std::vector<std::string>& names) const;

    bool tap(View& view);
    // A desktop's right click on the view's middle: what a long press there
    // opens, at once, and no tap.
    bool rightClick(View& view);
    // A finger held on the view for 1 s (or as long as asked), then lifted.
    bool longPress(View& view, TimeInterval hold = kLongPressHold);
    // Two fingers on the view's middle, 50 points either side, moved apart
    // (or together) over 0.3 s until their distance is scale times what it
    // was, then lifted.
    bool pinch(View& view, double scale);
    // The same in two steps, for callers that let the time pass themselves:
    // a finger put down on the view and kept there, lifted by release().
    bool press(View& view);
    void release();
    // A quick stroke of 80 points across the view's middle, in 0.1 s: what
    // it moves glides on. Across a paging view (or a view in one) it reaches
    // past half a page: the page turns.
    bool swipe(View& view, SwipeDirection direction);
    // A finger from the middle of the view (one that takes no touches too),
    // or from a point of the window, moved by the distance over 0.3 s and
    // held still before it lifts: what it scrolls stays where it was dragged
    // (the content moves with the finger once it has moved a few points).
    bool drag(View& view, Point distance);
    bool drag(Point from, Point distance);
    // The same stroke in a tenth of a second, let go while moving: what it
    // scrolls glides on.
    bool flick(View& view, Point distance);
    // The row holding the view dragged by its reorder control onto the row
    // holding the other view, and let go there: it takes that row's place.
    bool moveRow(View& row, View& onto);
    // Drags within the scroll view (several strokes where one does not
    // reach) until its content has moved by dy, or as far as it can go
    // towards it, each stroke held still before it lifts.
    bool scrollBy(ScrollView& scroll, double dy);
    // A touch on the title in the table's section index.
    bool touchIndexTitle(TableView& table, const std::string& title);
    bool toggleSwitch(Switch& control);
    // Taps the switch when it is not in that state already.
    bool setSwitch(Switch& control, bool on);
    // The switch the view is, or the one in the table row holding it (a
    // row's label names its switch).
    static Switch* switchOf(View& view);
    // The picker shown frontmost, nullptr for none.
    PickerView* shownPicker() const;
    // Drags the wheel holding the title until that row rests in the middle
    // band (held still before the finger lifts).
    bool pick(PickerView& picker, const std::string& title);
    // A finger put on the thumb, moved along the track to where the value
    // lies (in steps, over 0.3 s) and lifted there, inside the slider.
    bool slide(Slider& slider, double value);
    bool chooseSegment(SegmentedControl& control, int index);
    // The segment whose accessibility label is given.
    bool chooseSegment(SegmentedControl& control, const std::string& label);
    // Text for the first responder; fails when there is none.
    bool typeText(const std::string& text);
    // The first shown text view, depth first, whose text holds the text.
    TextView* findTextViewHolding(const std::string& text) const;
    // Selects the text's first occurrence in the view, as a person's drag
    // over it would: the edit menu shows above the selection.
    bool selectText(TextView& view, const std::string& text);
    // A tap on the edit menu's item with the title; fails when the menu
    // does not show it.
    bool chooseMenuItem(const std::string& title);
    // In the first shown web view: clicks the link, or the form's submit
    // button, with the text (a person's click: "link clicked", "form
    // submitted"); fails when the page shows none.
    bool web(const std::string& text);
    // Selects the text in the first shown web view's page; chooseMenuItem
    // then reaches its selection menu.
    bool selectWebText(const std::string& text);
    const std::string& problem() const { return problem_; }

private:
    // The point in window coordinates where a finger touches the view's
    // rectangle (in its coordinates), when the finger would reach it. A
    // drag may start on a view that takes no touches: they go to what holds
    // it (a label in a list drags the list).
    bool reachablePoint(View& view, const Rect& area, Point& point, bool toHolder = false);
    void scrollIntoSight(View& view, const Rect& area);
    bool tapAt(View& view, const Rect& area);
    // A finger down at start, moved by the distance in even steps over the
    // time, held still for hold, then lifted.
    void stroke(Point start, Point distance, TimeInterval duration, TimeInterval hold);
    // Lets time pass while anything animates (at most 2 s).
    void settle();
    // The first shown web view, depth first; says why there is none.
    WebView* shownWebView();
    // The view is in the window and shown; says why not.
    bool shown(const View& view);

    Window& window_;
    Wait wait_;
    int nextTouchId_ = 1;
    // The finger press() put down, and where; 0 for none.
    int pressed_ = 0;
    Point pressedAt_;
    std::string problem_;
};

}  // namespace hv
