/*
 * Keeps the application's active and background flags and tells the delegate of each change, with
 * guards that make a repeated call do nothing. Entering the background goes through resignActive
 * and returning ends in becomeActive, so the delegate hears the steps in order. Remote-control
 * events, opened addresses and the idle timer are passed on to hooks that may be empty.
 */
#include "SharedApplication.h"

#include "Platform/Foundation/BackgroundExecution.h"
#include "Platform/Foundation/Log.h"
#include "Window.h"

namespace hv {

SharedApplication& SharedApplication::shared() {
    static SharedApplication application;
    return application;
}

bool SharedApplication::launch() {
    // Without a delegate the launch counts as successful. The application becomes active even when
    // the delegate answers false; the answer is only returned.
    bool launched = delegate_ ? delegate_->didFinishLaunching() : true;
    active_ = true;
    if (delegate_) delegate_->didBecomeActive();
    return launched;
}

void SharedApplication::resignActive() {
    if (!active_) return;
    active_ = false;
    if (delegate_) delegate_->willResignActive();
}

void SharedApplication::becomeActive() {
    // In the background this does nothing: a session unlocked meanwhile must not activate the
    // application, only enterForeground may.
    if (active_ || background_) return;
    active_ = true;
    if (delegate_) delegate_->didBecomeActive();
}

void SharedApplication::enterBackground() {
    if (background_) return;
    resignActive();
    background_ = true;
    BackgroundExecution::enterBackground();
    if (delegate_) delegate_->didEnterBackground();
}

void SharedApplication::enterForeground() {
    if (!background_) return;
    if (delegate_) delegate_->willEnterForeground();
    // Cleared before becomeActive, which would otherwise refuse; willEnterForeground still finds
    // the application in the background.
    background_ = false;
    BackgroundExecution::enterForeground();
    becomeActive();
}

void SharedApplication::terminate() {
    if (delegate_) delegate_->willTerminate();
    active_ = false;
}

void SharedApplication::receiveMemoryWarning() {
    if (delegate_) delegate_->didReceiveMemoryWarning();
}

void SharedApplication::openURL(const std::string& url) {
    HVLog("Opening %s", logSafe(url).c_str());
    openedURLs_.push_back(url);
    if (const URLOpener& opener = urlOpener_.get()) opener(url);
}

bool SharedApplication::openURLFromOutside(const std::string& url) {
    return delegate_ && delegate_->handleOpenURL(url);
}

bool SharedApplication::sendEvent(const RemoteControlEvent& event) {
    if (event.type != EventType::RemoteControl) return false;
    Window* window = Window::keyWindow();
    View* first = window ? window->firstResponder() : nullptr;
    // The first responder is asked only while it is still in the key window; otherwise the event
    // goes to the receiver.
    if (first && first->window() == window && first->remoteControlReceivedWithEvent(event)) return true;
    const RemoteControlReceiver& receiver = remoteControlReceiver_.get();
    if (!receiver) return false;
    receiver(event);
    return true;
}

void SharedApplication::setIdleTimerDisabled(bool disabled) {
    idleTimerDisabled_ = disabled;
    if (const IdleTimerFollower& follower = idleTimerFollower_.get()) follower(disabled);
}

}  // namespace hv
