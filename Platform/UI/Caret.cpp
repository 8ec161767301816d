/*
 * Runs the blink as a chain of one-shot timers: show lights the caret and schedules toggle, which
 * flips it and schedules the next flip until the timeout. The blink setting is one static value
 * shared by all carets.
 */
#include "Caret.h"

#include "GraphicsContext.h"
#include "Platform/Foundation/Clock.h"
#include "View.h"

namespace hv {

namespace {

// GTK's rhythm: lit two parts of the period, dark one.
constexpr double kLitShare = 2.0 / 3;

Caret::Blink& desktopBlink() {
    static Caret::Blink blink;
    return blink;
}

}  // namespace

const Caret::Blink& Caret::blink() { return desktopBlink(); }

void Caret::setBlink(const Blink& blink) { desktopBlink() = blink; }

Caret::Caret(View& view) : view_(view), next_([this] { toggle(); }, RunLoop::main()) {}

void Caret::show() {
    if (view_.isHidden()) return hide();
    shown_ = true;
    if (!lit_) repaint();
    lit_ = true;
    const Blink& blink = Caret::blink();
    if (!blink.blinks || blink.period <= 0) return next_.cancel();
    blinksUntil_ = Clock::shared().now() + blink.timeout;
    next_.schedule(blink.period * kLitShare);
}

void Caret::hide() {
    next_.cancel();
    if (shown_ && lit_) repaint();
    shown_ = false;
    lit_ = false;
}

// Past the timeout it stays lit; a view that left its window stops it.
void Caret::toggle() {
    // At the last blink a lit caret stays as it is, and a dark one is lit once more before the
    // chain ends.
    bool lastBlink = Clock::shared().now() >= blinksUntil_ || !view_.window();
    if (lit_ && lastBlink) return;
    lit_ = !lit_;
    repaint();
    if (lit_ && lastBlink) return;
    double period = blink().period;
    // With a period of 1.2 the caret is lit for 0.8 and dark for 0.4.
    next_.schedule(lit_ ? period * kLitShare : period * (1 - kLitShare));
}

void Caret::repaint() {
    if (!drawn_.isEmpty()) view_.setNeedsDisplayInRect(drawn_);
}

void Caret::draw(GraphicsContext& context, const Rect& rect, const Color& color) {
    // Recorded even while dark, so that the next toggle knows which area to repaint.
    drawn_ = rect;
    if (!isLit()) return;
    context.setFillColor(color);
    context.fillRect(rect);
}

}  // namespace hv
