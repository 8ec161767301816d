#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "BackingStore.h"
#include "FrameEvent.h"
#include "FrameSource.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Registration.h"
#include "Touch.h"
#include "View.h"

namespace hv {

class GestureRecognizer;
struct PressedKey;
class TextInput;
class ScrollView;
class ViewController;

// The platform's window: the root of a view tree on the screen. It keeps
// the tree's pixels (repainting only what changed), turns pointer input
// into touches (through hitTest, to the gesture recognisers first, then the
// view) and sends typing to its first responder. A window covering the
// screen turns with it. Main thread only.
class Window : public View {
public:
    explicit Window(const Rect& frame);
    Window();
    ~Window() override;
    std::string className() const override { return "Window"; }

    // How often the window is shown while something moves, without a
    // display's own frame clock.
    static constexpr double kFrameInterval = FrameSource::kFrameInterval;

    static Window* keyWindow();
    void makeKeyAndVisible();
    bool isKeyWindow() const { return keyWindow() == this; }

    View* firstResponder() const { return firstResponder_.lock().get(); }
    // Called by a view that becomes or stops being the first responder.
    void setFirstResponder(View* view);

    // Pointer input in window coordinates; id tells fingers apart. A touch
    // happens now, or at the time given: a driver's finger keeps the pace
    // of its stroke also where no time passes between its touches.
    void touchDown(int id, Point point, TimeInterval at = Clock::shared().now());
    void touchMove(int id, Point point, TimeInterval at = Clock::shared().now());
    void touchUp(int id, Point point, TimeInterval at = Clock::shared().now());
    void touchCancel(int id);
    // A desktop's secondary click (a right click) at the point: the first
    // long press under it, from the view hit outwards, that takes the touch
    // begins at once and is held, as a press resting there, until the
    // window's next touch or secondary click ends it; so what a press held
    // opens opens, also what waits for the press to rest a while longer.
    // Nothing else hears the click: no tap, no view's own touches. Nothing
    // happens while a finger is down.
    void secondaryClick(Point point, TimeInterval at = Clock::shared().now());
    // Scrolls the view under the point; a view's own scrolling stays as it is.
    void scrollWheel(Point point, double dx, double dy, WheelInput input = WheelInput::Smooth);
    using View::scrollWheel;
    // The pointer moved over the window with no button held. Where the
    // pointer was last (a touch, a click, the wheel or a move), for the keys
    // that act under it; outside the window until it comes.
    void pointerMoved(Point point) { pointer_ = point; }
    Point pointerLocation() const { return pointer_; }
    // Home: the list under the point (the innermost scroll view there whose
    // content is taller than it shows) scrolls to its top, animated, as
    // it does on request; whether it did.
    bool scrollToTop(Point point);
    // Page Down (pages 1) and Page Up (-1): that list moves by whole pages,
    // animated; whether it moved.
    bool scrollPage(Point point, int pages);

    // The screen the window shows beneath all that is laid over it: its
    // view fills the window. Not owned.
    void setRootViewController(const std::shared_ptr<ViewController>& controller);
    ViewController* rootViewController() const;
    // Escape with nothing being edited, and Alt+Left: asked of what is in
    // front. That is the topmost layer laid over the window (a modal
    // screen, a popover, an alert, an action sheet), else the root screen,
    // unless another view covers the window. cancelTopmost closes the layer
    // as its own Cancel, Skip Help, Done or a tap outside would; goBack
    // takes the screen in front back a level as its navigation bar's back
    // button does. Whether something was in front, and whether it went.
    bool cancelTopmost();
    bool goBack();

    // Keys for the first responder.
    void typeText(const std::string& text);
    void typeBackspace();
    // Escape: the first responder's editing is cancelled; with none, what
    // is in front closes (cancelTopmost).
    void typeEscape();
    // The first responder while it edits text: what keys and the input
    // method reach; null when none edits.
    TextInput* editedText() const;
    // A key for the text being edited: BackSpace, Return and Escape as
    // typed, the editing keys as TextInput tells. Whether it was taken; a
    // key none takes is left to the window's shortcuts.
    bool pressKey(const PressedKey& key);

    // Repaints what changed since the last display; returns that region.
    // What the repainting itself marks asks for no frame.
    Region display();
    const BackingStore& backingStore() const { return backingStore_; }
    // The pixels per point of the display the window shows on (its size
    // there and the display's scale): the backing store is drawn at it, all
    // of it again when it changes. 1 until a host says otherwise.
    double pixelScale() const { return pixelScale_; }
    void setPixelScale(double scale);
    // Told at the next frame of the FrameSource after the tree changed, and
    // at every frame while animations run: the host shows the window
    // (calls display()). Nothing is asked of a window without one.
    void setDisplayRequest(std::function<void()> request);

    // The window's edges its own bars take (a title or status bar): a
    // popover keeps clear of them.
    const EdgeInsets& barInsets() const { return barInsets_; }
    void setBarInsets(const EdgeInsets& insets) { barInsets_ = insets; }

protected:
    Window* asWindow() const override { return const_cast<Window*>(this); }
    void didInvalidate() override;

private:
    struct Gesture;
    struct SecondaryPress;
    void showFrame();
    void followRotation();
    void deliver(Touch& touch, void (Responder::*phase)(const TouchList&),
                 void (GestureRecognizer::*recognizerPhase)(const TouchList&));
    void cancelViewTouchesIfRecognized();
    void endTouch(int id);
    void endSecondaryPress();
    bool reachable(const Touch& touch) const;
    View* frontView() const;
    ScrollView* listUnder(Point point) const;

    BackingStore backingStore_;
    std::weak_ptr<View> firstResponder_;
    std::map<int, Touch> touches_;
    std::unique_ptr<Gesture> gesture_;
    std::unique_ptr<SecondaryPress> secondaryPress_;
    std::function<void()> displayRequest_;
    EdgeInsets barInsets_;
    Point pointer_{-1, -1};
    std::weak_ptr<ViewController> root_;
    double pixelScale_ = 1;
    bool displaying_ = false;
    FrameEvent nextFrame_;
    // Following the screen's rotations.
    Registration rotation_;
};

}  // namespace hv
