#pragma once

#include <memory>

#include "Geometry.h"

namespace hv {

class Value;
class View;
class Window;

// The keyboard: it is "shown" while a text field or view is the first
// responder and announces itself as the platform does, with
// "UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification",
// "UIKeyboardWillHideNotification" and "UIKeyboardDidHideNotification";
// their user info holds the keyboard's end frame in screen coordinates
// (kFrameEndKey: [x, y, width, height]) and the animation duration
// (kAnimationDurationKey). The desktop types on its hardware keyboard, as a
// tablet with one does: no keyboard shows on the screen, and the frame the
// notifications carry lies below the screen, so no screen makes room for
// it. A text field's input view (a picker) does show in the keyboard's
// place, at the bottom of the key window at the window's width and its
// own height, and the notifications carry its frame. Main thread only.
class Keyboard {
public:
    static Keyboard& shared();
    bool isVisible() const { return visible_; }
    // The hardware keyboard's frame: as wide as the screen in its current
    // orientation, no height, just below its bottom edge.
    static Rect frame();
    // The keyboard, or the input view in its place in the window (the key
    // window when none is given), replacing one shown.
    void show(std::shared_ptr<View> inputView = nullptr, Window* window = nullptr);
    void hide();
    View* inputView() const { return inputView_.get(); }

    static constexpr const char* kWillShow = "UIKeyboardWillShowNotification";
    static constexpr const char* kDidShow = "UIKeyboardDidShowNotification";
    static constexpr const char* kWillHide = "UIKeyboardWillHideNotification";
    static constexpr const char* kDidHide = "UIKeyboardDidHideNotification";
    static constexpr const char* kFrameEndKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* kAnimationDurationKey = "UIKeyboardAnimationDurationUserInfoKey";
    static constexpr double kAnimationDuration = 0.3;
    // The keys of a notification that says where the keyboard's centre
    // begins and ends and what its bounds are (points as [x, y],
    // rectangles as [x, y, width, height]), and its curve (0: ease in and out).
    static constexpr const char* kAnimationCurveKey = "UIKeyboardAnimationCurveUserInfoKey";
    static constexpr const char* kCenterBeginKey = "UIKeyboardCenterBeginUserInfoKey";
    static constexpr const char* kCenterEndKey = "UIKeyboardCenterEndUserInfoKey";
    static constexpr const char* kBoundsKey = "UIKeyboardBoundsUserInfoKey";
    static Value pointValue(Point point);
    static Value rectValue(const Rect& rect);
    static Point point(const Value& value);
    static Rect rect(const Value& value);

    // The user info of a notification: the frame at the end.
    static Value userInfo(const Rect& endFrame);
    static Rect endFrame(const Value& userInfo);

private:
    // The frame the keyboard (or the input view) takes now.
    Rect shownFrame() const;
    void removeInputView();
    bool visible_ = false;
    std::shared_ptr<View> inputView_;
};

}  // namespace hv
