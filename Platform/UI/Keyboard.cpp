/*
 * Tracks whether the keyboard counts as shown and which input view stands in its place, and posts
 * the notifications about it. show() places the view before it announces the frame, and hide()
 * reads the frame before it removes the view. Each posts its "will" and "did" notifications back
 * to back with the same info, without waiting for the animation duration they carry.
 */
#include "Keyboard.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Value.h"
#include "Screen.h"
#include "View.h"
#include "Window.h"

namespace hv {

Keyboard& Keyboard::shared() {
    static Keyboard keyboard;
    return keyboard;
}

Rect Keyboard::frame() {
    Rect screen = Screen::mainScreen().bounds();
    return {0, screen.maxY(), screen.width(), 0};
}

Value Keyboard::userInfo(const Rect& end) {
    return Value::dictionary({{kFrameEndKey, rectValue(end)},
                              {kAnimationDurationKey, kAnimationDuration}});
}

Rect Keyboard::endFrame(const Value& info) { return rect(info[kFrameEndKey]); }

Value Keyboard::pointValue(Point point) { return Value::array({point.x, point.y}); }

// The order x, y, width, height is what rect() reads back by index.
Value Keyboard::rectValue(const Rect& rect) { return Value::array({rect.minX(), rect.minY(), rect.width(), rect.height()}); }

Point Keyboard::point(const Value& value) {
    return {value.objectAtIndex(0).doubleValue(), value.objectAtIndex(1).doubleValue()};
}

Rect Keyboard::rect(const Value& value) {
    auto at = [&](size_t i) { return value.objectAtIndex(i).doubleValue(); };
    return {at(0), at(1), at(2), at(3)};
}

Rect Keyboard::shownFrame() const { return inputView_ ? inputView_->frame() : frame(); }

void Keyboard::show(std::shared_ptr<View> inputView, Window* window) {
    // Showing the same input view again posts nothing; a different one replaces it without any
    // hide notifications.
    if (visible_ && inputView == inputView_) return;
    removeInputView();
    visible_ = true;
    inputView_ = std::move(inputView);
    if (!window) window = Window::keyWindow();
    if (inputView_ && window) {
        Rect area = window->bounds();
        double height = inputView_->frame().height();
        // In a 1024x768 window a view 216 high goes to y 552, at the full width.
        inputView_->setFrame({area.minX(), area.maxY() - height, area.width(), height});
        window->addSubview(inputView_);
    }
    Value info = userInfo(shownFrame());
    NotificationCenter::defaultCenter().post(kWillShow, nullptr, info);
    NotificationCenter::defaultCenter().post(kDidShow, nullptr, info);
}

void Keyboard::hide() {
    if (!visible_) return;
    visible_ = false;
    // Read before the removal, after which shownFrame() would fall back to frame().
    Rect shown = shownFrame();
    removeInputView();
    // The end frame lies one height lower: from y 552 and height 216 to y 768. Without an input
    // view the height is 0 and the frame stays.
    Value info = userInfo(shown.offsetBy(0, shown.height()));
    NotificationCenter::defaultCenter().post(kWillHide, nullptr, info);
    NotificationCenter::defaultCenter().post(kDidHide, nullptr, info);
}

void Keyboard::removeInputView() {
    if (!inputView_) return;
    inputView_->removeFromSuperview();
    inputView_.reset();
}

}  // namespace hv
