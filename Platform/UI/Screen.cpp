/*
 * Keeps the one shared screen, whose bounds follow from its orientation, and announces turns.
 */
#include "Screen.h"

#include "Device.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace hv {

Screen& Screen::mainScreen() {
    static Screen screen;
    return screen;
}

Rect Screen::bounds() const {
    return isLandscape() ? Rect{0, 0, kLongSide, kShortSide} : Rect{0, 0, kShortSide, kLongSide};
}

void Screen::rotate(InterfaceOrientation orientation) {
    if (orientation == orientation_) return;
    // Stored before the posts, so an observer that asks for bounds() gets the turned size.
    orientation_ = orientation;
    NotificationCenter::defaultCenter().post(kDidRotateNotification, this);
    NotificationCenter::defaultCenter().post(Device::kOrientationDidChange, &Device::currentDevice());
}

}  // namespace hv
