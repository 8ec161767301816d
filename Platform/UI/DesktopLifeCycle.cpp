/*
 * Folds four independent conditions into one wanted state and moves the application only when that
 * state differs from the last one followed. Each setter stores its flag and calls follow, which
 * compares and then issues the life-cycle calls.
 */
#include "DesktopLifeCycle.h"

#include "SharedApplication.h"

namespace hv {

DesktopLifeCycle::DesktopLifeCycle(SharedApplication& application) : application_(application) {}

DesktopLifeCycle& DesktopLifeCycle::shared() {
    static DesktopLifeCycle lifeCycle(SharedApplication::shared());
    return lifeCycle;
}

void DesktopLifeCycle::setWindowHidden(bool hidden) {
    windowHidden_ = hidden;
    follow();
}

void DesktopLifeCycle::setSessionLocked(bool locked) {
    sessionLocked_ = locked;
    follow();
}

void DesktopLifeCycle::setStopped(bool stopped) {
    stopped_ = stopped;
    follow();
}

void DesktopLifeCycle::setSystemAsleep(bool asleep) {
    systemAsleep_ = asleep;
    follow();
}

DesktopLifeCycle::Wanted DesktopLifeCycle::wanted() const {
    // These outrank the lock: locking the session over a hidden window changes nothing, and
    // showing the window then leads to Inactive.
    if (windowHidden_ || stopped_ || systemAsleep_) return Wanted::Background;
    return sessionLocked_ ? Wanted::Inactive : Wanted::Active;
}

// The application's calls each do only what the state they find still
// needs: the background resigns first, the foreground becomes active.
void DesktopLifeCycle::follow() {
    Wanted now = wanted();
    if (now == followed_) return;
    // Recorded before the calls, so a condition reported from within them is compared with the new
    // state.
    followed_ = now;
    switch (now) {
        case Wanted::Background: application_.enterBackground(); break;
        case Wanted::Inactive:
            application_.enterForeground();
            application_.resignActive();
            break;
        case Wanted::Active:
            application_.enterForeground();
            application_.becomeActive();
            break;
    }
}

}  // namespace hv
