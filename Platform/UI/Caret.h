#pragma once

#include "Color.h"
#include "Geometry.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

class GraphicsContext;
class View;

// The insertion point of the text field or text view being edited, blinking
// at the desktop's pace as GTK's own fields do: lit for two thirds of the
// blink period, dark for one third, and lit for good once the blink's
// timeout has passed without typing. Typing lights it and starts the blink
// afresh. A blink repaints only the caret's rectangle, on a timer of the
// main loop: an idle field costs under two small repaints a second, and
// none after the timeout. A member of the view it is drawn in. Main thread
// only.
class Caret {
public:
    // The desktop's setting: GtkSettings' gtk-cursor-blink,
    // gtk-cursor-blink-time and gtk-cursor-blink-timeout, which the window
    // host reads; GTK's defaults until it does, and headless.
    struct Blink {
        bool blinks = true;
        TimeInterval period = 1.2;
        TimeInterval timeout = 10;
        bool operator==(const Blink&) const = default;
    };
    static const Blink& blink();
    static void setBlink(const Blink& blink);

    static constexpr double kWidth = 2;

    explicit Caret(View& view);
    Caret(const Caret&) = delete;
    Caret& operator=(const Caret&) = delete;

    // Editing began, or the user typed: the caret shows lit and blinks afresh.
    // A hidden view (a field that only carries a picker) shows none.
    void show();
    void hide();
    bool isShown() const { return shown_; }
    bool isLit() const { return shown_ && lit_; }
    // Draws the caret at the rectangle (the view's drawing coordinates)
    // while lit; the next blink repaints that rectangle.
    void draw(GraphicsContext& context, const Rect& rect, const Color& color);

private:
    void toggle();
    void repaint();

    View& view_;
    Rect drawn_;
    bool shown_ = false;
    bool lit_ = false;
    // When the blinking stops, the caret lit.
    TimeInterval blinksUntil_ = 0;
    TimerEvent next_;
};

}  // namespace hv
