#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/Foundation/HookSlot.h"
#include "RemoteControlEvent.h"
#include "Screen.h"

namespace hv {

// What the application object tells its delegate, in the platform's order.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching() = 0;
    virtual void willResignActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void didBecomeActive() {}
    virtual void willTerminate() {}
    virtual void didReceiveMemoryWarning() {}
    virtual bool handleOpenURL(const std::string&) { return false; }
};

enum class StatusBarStyle { Default, BlackTranslucent, BlackOpaque };

// The platform's application object: it drives its delegate through the
// life-cycle calls and keeps the status bar style, the idle timer and the
// addresses it was asked to open in other applications. It hands
// remote-control events to the key window's first responder and, when
// that chain does not take one, to the registered receiver (the screen the
// window forwards them to). Main thread only.
class SharedApplication {
public:
    static SharedApplication& shared();

    ApplicationDelegate* delegate() const { return delegate_; }
    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }

    // The life cycle: launch, then active; resign and background; foreground
    // and active again; terminate. Inactive is not away: a locked session
    // resigns and becomes active again without the background. Going to the
    // background resigns first and coming back becomes active, so each call
    // only does what the state it finds still needs; the background also
    // starts and stops BackgroundExecution's time.
    bool launch();
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();
    void terminate();
    // The desktop runs short of memory: caches should go.
    void receiveMemoryWarning();
    bool openURLFromOutside(const std::string& url);
    bool isActive() const { return active_; }
    bool isInBackground() const { return background_; }

    // Events of another type are dropped; whether one was taken.
    bool sendEvent(const RemoteControlEvent& event);
    bool sendRemoteControl(int subtype) { return sendEvent({EventType::RemoteControl, subtype}); }
    // The receiver's token takes it out again.
    using RemoteControlReceiver = std::function<void(const RemoteControlEvent&)>;
    [[nodiscard]] Registration setRemoteControlReceiver(RemoteControlReceiver receiver) {
        return remoteControlReceiver_.install(std::move(receiver));
    }

    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool) { statusBarStyle_ = style; }
    // Hidden or shown, fading or not: only the state is kept.
    bool isStatusBarHidden() const { return statusBarHidden_; }
    // The status bar turns with the interface.
    InterfaceOrientation statusBarOrientation() const { return Screen::mainScreen().orientation(); }
    void setStatusBarHidden(bool hidden, bool /*fade*/) { statusBarHidden_ = hidden; }
    // The status bar's network-activity indicator: only the state is kept
    // (the desktop has no status bar to show it in).
    bool isNetworkActivityIndicatorVisible() const { return networkActivityVisible_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivityVisible_ = visible; }
    // Disabled, the screen is kept from blanking and locking: the window
    // host that shows the window follows it (headless it is only kept).
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled);
    using IdleTimerFollower = std::function<void(bool disabled)>;
    [[nodiscard]] Registration setIdleTimerFollower(IdleTimerFollower follower) {
        return idleTimerFollower_.install(std::move(follower));
    }
    // Addresses for other programs (a mailto: link for the mail program):
    // all are kept, and the opener, which the window host installs while
    // it shows the window, hands each to the desktop; headless they are
    // only kept.
    void openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    using URLOpener = std::function<void(const std::string& url)>;
    [[nodiscard]] Registration setURLOpener(URLOpener opener) { return urlOpener_.install(std::move(opener)); }

private:
    ApplicationDelegate* delegate_ = nullptr;
    bool active_ = false;
    bool background_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool statusBarHidden_ = false;
    bool idleTimerDisabled_ = false;
    bool networkActivityVisible_ = false;
    std::vector<std::string> openedURLs_;
    HookSlot<RemoteControlReceiver> remoteControlReceiver_;
    HookSlot<IdleTimerFollower> idleTimerFollower_;
    HookSlot<URLOpener> urlOpener_;
};

}  // namespace hv
