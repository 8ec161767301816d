/*
 * Runs a picker panel from its making to its release. Placing it below the window also starts the
 * timer for the did-show call, showing slides it up, and dismissing slides it out and starts the
 * timer that drops the picker's reference to itself. The delegate is locked anew for each call.
 */
#include "HVPicker.h"

#include "Classes/pickers/PickerInterfaceFiles.h"
#include "Platform/Foundation/DeferredRelease.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/Window.h"

namespace hv {

HVPicker::HVPicker(const std::string& interfaceFileName)
    : ViewController(interfaceFileName), initDone_([this] { initDone(); }), release_([this] { release(); }) {
    PickerInterfaceFiles::registerAll();
}

// The panel goes with the picker.
HVPicker::~HVPicker() {
    // Without the check, view() could load a panel just to remove it.
    if (isViewLoaded()) view().removeFromSuperview();
}

Control::Action HVPicker::actionNamed(const std::string& name) {
    if (name != "doDone") return {};
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The button sits in the picker's own view, so a strong reference here would make a cycle and
    // keep the picker alive.
    return [weak](Control&) {
        if (auto self = std::static_pointer_cast<HVPicker>(weak.lock())) self->doDone();
    };
}

Size HVPicker::keyWindowSize() {
    Window* window = Window::keyWindow();
    return window ? window->frame().size : Screen::mainScreen().bounds().size;
}

void HVPicker::placeBelow(Size host, bool fullWidth) {
    View& panel = view();
    Rect frame = panel.frame();
    if (fullWidth) frame.size.width = host.width;
    panel.setFrame({frame.minX(), host.height, frame.width(), frame.height()});
    initDone_.schedule(kShowDelay);
}

// In its host first: out of a window the panel would not slide.
void HVPicker::showIn(View& host) {
    host.addSubview(viewPointer());
    View& panel = view();
    Rect frame = panel.frame();
    frame.origin.y = keyWindowSize().height - frame.height();
    Animator::animate(kSlideDuration, [&] { panel.setFrame(frame); });
}

void HVPicker::initDone() {
    if (auto delegate = delegate_.lock()) delegate->HVPickerDidShow(*this);
}

void HVPicker::doDone() {
    if (auto delegate = delegate_.lock()) delegate->HVPickerShouldReturn(*this);
}

void HVPicker::dismissMe() {
    if (dismissed_) return;
    // Set before the delegate is told, so a dismissMe made from its answer stops at the check
    // above.
    dismissed_ = true;
    // The picker lives on through its delegate's answer.
    if (auto delegate = delegate_.lock(); delegate && !delegate->takesInputViews()) delegate->HVPickerWillHide(*this);
    View& panel = view();
    Rect frame = panel.frame();
    Rect hidden{frame.minX(), keyWindowSize().height + kHiddenGap, frame.width(), frame.height()};
    Animator::animate(kSlideDuration, [&] { panel.setFrame(hidden); });
    // The delay of 0.5 s outlasts the 0.3 s slide, so the view is still there until it is out of
    // sight.
    release_.schedule(kReleaseDelay);
}

// From inside its own timer: the picker goes at the end of the turn.
void HVPicker::release() { DeferredRelease::onMainLoop().keep(std::move(self_)); }

}  // namespace hv
