#include "Keyboard.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Value.h"
#include "Screen.h"

namespace hv {

namespace {

constexpr double kLandscapeHeight = 352;
constexpr double kPortraitHeight = 264;

}  // namespace

Keyboard& Keyboard::shared() {
    static Keyboard keyboard;
    return keyboard;
}

Rect Keyboard::frame() {
    Rect screen = Screen::mainScreen().bounds();
    double height = Screen::mainScreen().isLandscape() ? kLandscapeHeight : kPortraitHeight;
    return {0, screen.height() - height, screen.width(), height};
}

Value Keyboard::userInfo(const Rect& end) {
    return Value::dictionary({{kFrameEndKey, Value::array({end.minX(), end.minY(), end.width(), end.height()})},
                              {kAnimationDurationKey, kAnimationDuration}});
}

Rect Keyboard::endFrame(const Value& info) {
    Value f = info[kFrameEndKey];
    auto at = [&](size_t i) { return f.objectAtIndex(i).doubleValue(); };
    return {at(0), at(1), at(2), at(3)};
}

void Keyboard::show() {
    if (visible_) return;
    visible_ = true;
    Value info = userInfo(frame());
    NotificationCenter::defaultCenter().post(kWillShow, nullptr, info);
    NotificationCenter::defaultCenter().post(kDidShow, nullptr, info);
}

void Keyboard::hide() {
    if (!visible_) return;
    visible_ = false;
    Rect below = frame().offsetBy(0, frame().height());
    Value info = userInfo(below);
    NotificationCenter::defaultCenter().post(kWillHide, nullptr, info);
    NotificationCenter::defaultCenter().post(kDidHide, nullptr, info);
}

}  // namespace hv
