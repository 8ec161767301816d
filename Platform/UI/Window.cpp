/*
 * Routes touches, clicks, wheel turns and keys to views and gesture recognisers, and schedules the
 * window's drawing. The first finger down picks the recognisers for the whole gesture; deliver()
 * gives them each event before the touched view, so a recognition can cancel what the views were
 * following. Invalidation schedules nextFrame_, and showFrame() calls the display request and
 * schedules again while something is left to show. Typed text goes to the first responder, while
 * cancelling and going back act on the front view. Actions may remove views, so touches hold
 * theirs weakly.
 */
#include "Window.h"

#include <algorithm>

#include "Animator.h"
#include "GestureRecognizer.h"
#include "PressedKey.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TextInput.h"
#include "ViewController.h"
#include "WindowLayer.h"

namespace hv {

namespace {

// Not owned; the destructor clears it, so keyWindow() cannot return a window that is gone.
Window* currentKeyWindow = nullptr;

}  // namespace

// The recognisers of the views under the first finger of a gesture, kept
// until its last finger lifts.
struct Window::Gesture {
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    // Once set, views hear nothing more of this gesture, not even of fingers put down later, while
    // the recognisers go on.
    bool viewTouchesCancelled = false;
};

// The long press a secondary click began, and its touch, which the
// recogniser points at until the press ends.
struct Window::SecondaryPress {
    Touch touch;
    std::shared_ptr<GestureRecognizer> recognizer;
};

Window::Window(const Rect& frame)
    : View(frame), nextFrame_([this] { showFrame(); }, FrameEvent::Phase::Display) {
    rotation_ = NotificationCenter::defaultCenter().addObserver(this, Screen::kDidRotateNotification, nullptr,
                                                                [this](const Notification&) { followRotation(); });
}

void Window::followRotation() {
    Rect turned = Screen::mainScreen().bounds();
    Size size = bounds().size;
    // Only a window with exactly the new screen's size, sides swapped, turns: one of 320 by 480
    // follows a screen that is now 480 by 320, while a smaller window keeps its frame.
    if (size.width == turned.height() && size.height == turned.width()) setFrame(turned);
}

Window::Window() : Window(Screen::mainScreen().bounds()) {}

Window::~Window() {
    if (currentKeyWindow == this) currentKeyWindow = nullptr;
}

Window* Window::keyWindow() { return currentKeyWindow; }

void Window::makeKeyAndVisible() {
    currentKeyWindow = this;
    setHidden(false);
    setNeedsDisplay();
}

void Window::setFirstResponder(View* view) {
    // Held weakly, so having the keyboard does not keep a view alive.
    firstResponder_ = view ? view->weak_from_this() : std::weak_ptr<View>();
}

void Window::setDisplayRequest(std::function<void()> request) {
    displayRequest_ = std::move(request);
    // showFrame() calls the request without a test, so a pending frame must go with it. Anything
    // invalidated while there was no request is caught up on the next line, as didInvalidate()
    // scheduled nothing for it.
    if (!displayRequest_) return nextFrame_.cancel();
    if (!dirtyRegion().isEmpty()) nextFrame_.schedule();
}

void Window::didInvalidate() {
    // Invalidation during display() schedules nothing here; showFrame() looks at the dirty region
    // once the request returns.
    if (displayRequest_ && !displaying_) nextFrame_.schedule();
}

// While something moves in the window each frame shows it; what the
// drawing itself changed is shown in the next. Nothing runs when idle, nor
// for what moves where this window does not show it.
void Window::showFrame() {
    displayRequest_();
    if (Animator::shared().isAnimatingIn(*this) || !dirtyRegion().isEmpty()) nextFrame_.schedule();
}

void Window::setPixelScale(double scale) {
    if (scale == pixelScale_) return;
    pixelScale_ = scale;
    setNeedsDisplay();
}

Region Window::display() {
    displaying_ = true;
    Region shown = backingStore_.update(*this, pixelScale_);
    displaying_ = false;
    return shown;
}

bool Window::reachable(const Touch& touch) const {
    auto view = touch.view.lock();
    return view && view->window() == this;
}

void Window::touchDown(int id, Point point, TimeInterval at) {
    pointer_ = point;
    // Only a first finger can find a press to end, since secondaryClick() begins none while a
    // finger is down.
    if (touches_.empty()) endSecondaryPress();
    Touch& touch = touches_[id];
    touch = Touch{point, point, point, TouchPhase::Began, at, 1, {}};
    if (View* hit = hitTest(point)) touch.view = hit->weak_from_this();
    // Collected from the hit view outwards, so inner recognisers hear each event first. A second
    // finger adds none, even on another view: its events go to the recognisers the first one
    // picked.
    if (!gesture_) {
        gesture_ = std::make_unique<Gesture>();
        for (View* v = touch.view.lock().get(); v; v = v->superview()) {
            for (auto& recognizer : v->gestureRecognizers()) {
                if (recognizer->shouldReceiveTouch(touch)) gesture_->recognizers.push_back(recognizer);
            }
        }
    }
    deliver(touch, &Responder::touchesBegan, &GestureRecognizer::touchesBegan);
}

void Window::touchMove(int id, Point point, TimeInterval at) {
    auto found = touches_.find(id);
    // A finger that never went down here, or has already ended, is ignored.
    if (found == touches_.end()) return;
    pointer_ = point;
    Touch& touch = found->second;
    touch.previousLocationInWindow = touch.locationInWindow;
    touch.locationInWindow = point;
    touch.phase = TouchPhase::Moved;
    touch.timestamp = at;
    deliver(touch, &Responder::touchesMoved, &GestureRecognizer::touchesMoved);
}

void Window::touchUp(int id, Point point, TimeInterval at) {
    auto found = touches_.find(id);
    if (found == touches_.end()) return;
    pointer_ = point;
    Touch& touch = found->second;
    touch.previousLocationInWindow = touch.locationInWindow;
    touch.locationInWindow = point;
    touch.phase = TouchPhase::Ended;
    touch.timestamp = at;
    deliver(touch, &Responder::touchesEnded, &GestureRecognizer::touchesEnded);
    endTouch(id);
}

void Window::touchCancel(int id) {
    auto at = touches_.find(id);
    if (at == touches_.end()) return;
    at->second.phase = TouchPhase::Cancelled;
    deliver(at->second, &Responder::touchesCancelled, &GestureRecognizer::touchesCancelled);
    endTouch(id);
}

void Window::secondaryClick(Point point, TimeInterval at) {
    pointer_ = point;
    // While a finger is down the click moves only the pointer position.
    if (!touches_.empty()) return;
    endSecondaryPress();
    // On the heap, so the touch keeps its address when the press moves into secondaryPress_; the
    // recogniser may still point at it.
    auto press = std::make_unique<SecondaryPress>();
    press->touch = Touch{point, point, point, TouchPhase::Began, at, 1, {}};
    View* hit = hitTest(point);
    if (hit) press->touch.view = hit->weak_from_this();
    for (View* v = hit; v; v = v->superview()) {
        for (const auto& recognizer : v->gestureRecognizers()) {
            if (!recognizer->shouldReceiveTouch(press->touch)) continue;
            // Kept before it acts: its action may take the view away.
            press->recognizer = recognizer;
            // The first to take the click, from the hit view outwards, ends the search. If none
            // does, the press is dropped here and secondaryPress_ stays empty.
            if (recognizer->takeSecondaryClick({&press->touch})) {
                secondaryPress_ = std::move(press);
                return;
            }
        }
    }
}

// As a finger lifting: the actions hear the end while the view is in the window.
void Window::endSecondaryPress() {
    // Moved out first, so an action that leads back here finds no press to end a second time.
    auto press = std::move(secondaryPress_);
    if (!press) return;
    GestureRecognizer& recognizer = *press->recognizer;
    bool attached = recognizer.view() && recognizer.view()->window() == this;
    if (attached && !recognizer.isFinished()) recognizer.touchesEnded({&press->touch});
    // Reset even when its view has left the window and it heard no end, so it is ready for another
    // gesture.
    recognizer.reset();
}

void Window::endTouch(int id) {
    touches_.erase(id);
    if (!touches_.empty() || !gesture_) return;
    // gesture_ is empty before the resets run, while the local copy keeps the recognisers alive
    // through them.
    auto finished = std::move(gesture_);
    for (auto& recognizer : finished->recognizers) recognizer->reset();
}

void Window::deliver(Touch& touch, void (Responder::*phase)(const TouchList&),
                     void (GestureRecognizer::*recognizerPhase)(const TouchList&)) {
    TouchList list{&touch};
    // Keep the gesture: a recogniser's action may end the touch sequence.
    for (size_t i = 0; gesture_ && i < gesture_->recognizers.size(); ++i) {
        // A pointer of its own keeps the recogniser alive if its action ends the gesture and drops
        // the list.
        auto recognizer = gesture_->recognizers[i];
        bool attached = recognizer->view() && recognizer->view()->window() == this;
        if (!attached || recognizer->isFinished()) continue;
        (recognizer.get()->*recognizerPhase)(list);
        // Checked after each recogniser, so the views hear of the cancel before the next
        // recogniser gets the event.
        cancelViewTouchesIfRecognized();
    }
    if (gesture_ && gesture_->viewTouchesCancelled) return;
    // A view removed from the window while this event was on its way gets
    // nothing: the touch reaches no other view instead.
    if (!reachable(touch)) return;
    // Locked for the call, so the view outlives a handler that removes it.
    auto view = touch.view.lock();
    (view.get()->*phase)(list);
}

void Window::cancelViewTouchesIfRecognized() {
    if (!gesture_ || gesture_->viewTouchesCancelled) return;
    bool cancels = std::any_of(gesture_->recognizers.begin(), gesture_->recognizers.end(), [](auto& r) {
        return r->hasRecognized() && r->cancelsTouchesInView();
    });
    if (!cancels) return;
    // Set before the views are told, so a call that comes back here from touchesCancelled()
    // returns at once.
    gesture_->viewTouchesCancelled = true;
    // The views of all fingers hear the cancel, whichever finger's event brought the recognition.
    for (auto& [id, touch] : touches_) {
        if (!reachable(touch)) continue;
        TouchList list{&touch};
        touch.view.lock()->touchesCancelled(list);
    }
}

void Window::scrollWheel(Point point, double dx, double dy, WheelInput input) {
    pointer_ = point;
    // A view that returns false passes the turn on to its superview.
    for (View* v = hitTest(point); v; v = v->superview()) {
        if (v->scrollWheel(dx, dy, input)) return;
    }
}

ScrollView* Window::listUnder(Point point) const {
    // The cast is there because hitTest() is not const. Scroll views that are disabled or do not
    // scroll vertically are passed over, so a point on a sideways strip inside a list finds the
    // list.
    for (View* v = const_cast<Window*>(this)->hitTest(point); v; v = v->superview()) {
        auto* list = dynamic_cast<ScrollView*>(v);
        if (list && list->isScrollEnabled() && list->scrollsVertically()) return list;
    }
    return nullptr;
}

bool Window::scrollToTop(Point point) {
    ScrollView* list = listUnder(point);
    return list && list->scrollToTop();
}

bool Window::scrollPage(Point point, int pages) {
    ScrollView* list = listUnder(point);
    return list && list->scrollByPages(pages);
}

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
    // Held weakly: the caller keeps the controller. Null only clears root_ and takes no view out.
    root_ = controller;
    if (!controller) return;
    controller->view().setFrame(bounds());
    controller->viewWillAppear(false);
    // Added between the two appearance calls, so the view already has its frame in
    // viewWillAppear() and is in the window by viewDidAppear().
    addSubview(controller->viewPointer());
    controller->viewDidAppear(false);
}

ViewController* Window::rootViewController() const { return root_.lock().get(); }

// From the top down, the first view that covers the window or is a layer:
// what covers less (a popover's frame, a picker's panel, the edit menu)
// lies beside what is in front, and what is on its way out takes nothing.
View* Window::frontView() const {
    for (auto it = subviews().rbegin(); it != subviews().rend(); ++it) {
        View& view = **it;
        if (view.isHidden() || view.alpha() <= 0 || !view.isUserInteractionEnabled()) continue;
        Rect frame = view.frame();
        // In a window of 320 by 480, a plain panel of 320 by 300 is passed over and the search
        // goes on to the views below it.
        bool covers = frame.minX() <= 0 && frame.minY() <= 0 && frame.maxX() >= bounds().width() &&
                      frame.maxY() >= bounds().height();
        if (covers || dynamic_cast<WindowLayer*>(&view)) return &view;
    }
    return nullptr;
}

bool Window::cancelTopmost() {
    View* front = frontView();
    auto* layer = dynamic_cast<WindowLayer*>(front);
    // A layer beneath a covering view is not reached: only the front view counts.
    if (!layer) return false;
    // Kept while it closes: its Cancel takes it off the window.
    auto keep = front->shared_from_this();
    layer->cancelLayer();
    return true;
}

bool Window::goBack() {
    View* front = frontView();
    ViewController* root = rootViewController();
    ViewController* shown = nullptr;
    if (auto* layer = dynamic_cast<WindowLayer*>(front)) {
        shown = layer->layerContent();
    } else if (root && front == &root->view()) {
        shown = root;
    }
    // A front view that is neither a layer nor the root controller's view stops the search, so
    // nothing hidden behind it goes back a level.
    if (!shown) return false;
    // Held for the call, as going back may release the controller.
    auto keep = shown->weak_from_this().lock();
    return shown->goBackALevel();
}

void Window::typeText(const std::string& text) {
    // The return key is a text of its own, as a keyboard sends it.
    size_t start = 0;
    while (start < text.size()) {
        size_t newline = text.find('\n', start);
        size_t end = newline == std::string::npos ? text.size() : newline;
        // Asked for anew before each insertion, since text or a return may move the keyboard or
        // end editing. "ab\ncd" goes in as "ab", "\n" and "cd"; if the return leaves no responder,
        // "cd" is dropped.
        View* responder = firstResponder();
        if (!responder) return;
        if (end > start) responder->insertText(text.substr(start, end - start));
        if (newline == std::string::npos) return;
        if ((responder = firstResponder())) responder->insertText("\n");
        start = newline + 1;
    }
}

void Window::typeBackspace() {
    if (View* responder = firstResponder()) responder->deleteBackward();
}

void Window::typeEscape() {
    // With a first responder, Escape goes to its editing alone; no layer is cancelled by the same
    // key.
    if (View* responder = firstResponder()) return responder->cancelEditing();
    cancelTopmost();
}

TextInput* Window::editedText() const {
    auto* input = dynamic_cast<TextInput*>(firstResponder());
    return input && input->isEditingText() ? input : nullptr;
}

bool Window::pressKey(const PressedKey& key) {
    TextInput* input = editedText();
    // False tells the caller that no text is being edited and the key was not used.
    if (!input) return false;
    // Only Control and Alt are tested, so Shift with Return still types a new line.
    bool plain = !key.control && !key.alt;
    if (plain && key.name == "BackSpace") {
        typeBackspace();
    } else if (plain && (key.name == "Return" || key.name == "KP_Enter" || key.name == "ISO_Enter")) {
        typeText("\n");
    } else if (key.isPlain() && key.name == "Escape") {
        typeEscape();
    } else {
        // Other keys are the input's to take or refuse, and its answer is passed back.
        return input->pressKey(key);
    }
    return true;
}

}  // namespace hv
