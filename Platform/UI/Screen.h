#pragma once

#include "Geometry.h"

namespace hv {

enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

inline bool isLandscape(InterfaceOrientation orientation) {
    return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
}

// The device's screen: 1024 x 768 points in landscape (the default), 768 x
// 1024 in portrait. A desktop window has no status bar: what the
// application shows takes the whole screen. Main thread only.
class Screen {
public:
    // Posted by rotate() once the orientation has changed; the full-screen
    // windows follow, and so does a presented modal screen that agrees.
    // The device's own notification (Device::kOrientationDidChange) follows.
    static constexpr const char* kDidRotateNotification = "HovraScreenDidRotate";
    // How long the interface takes to turn.
    static constexpr double kRotationDuration = 0.3;

    static Screen& mainScreen();
    Rect bounds() const;
    InterfaceOrientation orientation() const { return orientation_; }
    void setOrientation(InterfaceOrientation orientation) { orientation_ = orientation; }
    // Turns the interface: sets the orientation and tells the observers.
    void rotate(InterfaceOrientation orientation);
    bool isLandscape() const { return hv::isLandscape(orientation_); }
    static constexpr double kLongSide = 1024;
    static constexpr double kShortSide = 768;

private:
    InterfaceOrientation orientation_ = InterfaceOrientation::LandscapeLeft;
};

}  // namespace hv
