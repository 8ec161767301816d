#pragma once

#include "Geometry.h"

namespace hv {

class Value;

// The on-screen keyboard: it shows while a text field or view is the first
// responder and announces itself as the platform does, with
// "UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification",
// "UIKeyboardWillHideNotification" and "UIKeyboardDidHideNotification";
// their user info holds the keyboard's end frame in screen coordinates
// (kFrameEndKey: [x, y, width, height]) and the animation duration
// (kAnimationDurationKey). Main thread only.
class Keyboard {
public:
    static Keyboard& shared();
    bool isVisible() const { return visible_; }
    // The keyboard's frame on the screen in its current orientation.
    static Rect frame();
    void show();
    void hide();

    static constexpr const char* kWillShow = "UIKeyboardWillShowNotification";
    static constexpr const char* kDidShow = "UIKeyboardDidShowNotification";
    static constexpr const char* kWillHide = "UIKeyboardWillHideNotification";
    static constexpr const char* kDidHide = "UIKeyboardDidHideNotification";
    static constexpr const char* kFrameEndKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* kAnimationDurationKey = "UIKeyboardAnimationDurationUserInfoKey";
    static constexpr double kAnimationDuration = 0.3;

    // The user info of a notification: the frame at the end.
    static Value userInfo(const Rect& endFrame);
    static Rect endFrame(const Value& userInfo);

private:
    bool visible_ = false;
};

}  // namespace hv
