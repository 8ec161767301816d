#pragma once

#include <functional>
#include <memory>
#include <string>

namespace hv {

class PasswordPrompt;

// The running application's delegate as the layers below the application
// reach it: its sleep state, storing and loading the application's data,
// the password prompt and the servers added by hand. The application
// installs its own (Classes/app, Hovra4iPadAppDelegate); without one a
// general delegate keeps the state and does nothing more. Main thread only.
class AppDelegate {
public:
    AppDelegate() = default;
    virtual ~AppDelegate() = default;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The running application's delegate: the one installed with
    // setAppDelegate (the iPad delegate, by the program's start), else a
    // general delegate made on first use.
    static std::shared_ptr<AppDelegate> appDelegate();
    static void setAppDelegate(std::shared_ptr<AppDelegate> delegate);

    // The user defaults to disk, and the string table to "HVCacheDict".
    virtual void storeAppData();
    // Launch loading: the legacy "HVCacheApp" import, the settings
    // announcements and the "HVCacheDict" string-table cache. True when the
    // cache was merged.
    virtual bool reloadAppData();
    // Launch loading of the program's own texts in the current language.
    virtual void parseTXT2GlobalDict4CurrentLanguage();

    // The system music volume recorded when audio was activated; -1 for none.
    float startupVolume() const { return startupVolume_; }
    void setStartupVolume(float volume) { startupVolume_ = volume; }

    // Sleep state: -1 asleep, 0 awake, 1 sleep when the running tasks end,
    // 2 kept running for the local player, 3 kept connected.
    int sleepState() const { return sleepState_; }
    void setSleepState(int state) { sleepState_ = state; }
    // Asleep, or going to sleep when the running tasks end: the streaming
    // connections do not reconnect then.
    bool shouldBeSleeping() const { return sleepState_ == -1 || sleepState_ == 1; }
    // After a remote-control play, next, previous or toggle to play: the
    // application is kept running. After a pause, stop or toggle to pause:
    // the sleep rules decide. This delegate only keeps the state; the
    // running one re-checks.
    virtual void rcWakeMe();
    virtual void rcSleepMe();
    // The application goes to sleep, keeping the connection when allowed
    // and asked for. This delegate, without servers to close, only sleeps.
    virtual void suspendApp(bool /*keepConnectionAllowed*/) { sleepState_ = -1; }
    // Whether something keeps the application alive in the background.
    virtual void toggleKeepalive(bool on) { keepAlive_ = on; }
    bool keepAlive() const { return keepAlive_; }

    // Looks up a server address the user added and, when it answers, the
    // server joins the registry; then probed is told, on the main loop, why
    // the server cannot join (empty when it joined). The running delegate
    // probes on a thread of its own, as the launch does; this one has no
    // threads and probes nothing.
    using Probed = std::function<void(const std::string& problem)>;
    virtual void probeServer(const std::string& /*url*/, Probed /*probed*/) {}

    // The password prompt, when one can be shown now; nullptr otherwise (a
    // challenge is then cancelled). The prompt's screen belongs to the user
    // interface: this delegate shows the one PasswordPrompt's provider gives.
    virtual PasswordPrompt* showPasswordQuest();

    // Forgets all class state of the run (tables, cached identity, hooks,
    // running tasks, delegate), as a restart does; the user defaults are
    // left alone.
    static void resetClassStateForTesting();

private:
    float startupVolume_ = -1.0f;
    int sleepState_ = 0;
    bool keepAlive_ = false;
};

}  // namespace hv
