#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "Clock.h"

namespace hv {

// What lets the application go on while it is in the background: background
// tasks, which a component begins while it has work to finish and ends when
// done, and the switch for receiving remote-control events (a headset's or
// the lock screen's play, pause, next). A task that is still running when the
// platform's background time runs out has its expiry handler called on the
// main run loop. The time is the platform's background time: it starts when
// the application enters the background (600 s, or HOVRA_BACKGROUND_TIME
// seconds) and runs on Clock::shared(); expire() ends it early, as a driver
// may. Any thread, but for entering and leaving the background.
class BackgroundExecution {
public:
    using TaskIdentifier = uint32_t;
    static constexpr TaskIdentifier InvalidTask = 0;

    static TaskIdentifier beginTask(std::function<void()> expiryHandler);
    // Ending an unknown or ended task does nothing.
    static void endTask(TaskIdentifier task);
    static size_t runningTaskCount();
    // The background time ran out: each task running now has its expiry
    // handler called on the main loop's next turn, unless it ends before.
    static void expire();

    // The application's background time began or ended; main thread.
    static void enterBackground();
    static void enterForeground();
    static bool isInBackground();
    // What is left of the background time; in the foreground it never runs
    // out (kUnlimitedTime).
    static TimeInterval backgroundTimeRemaining();
    static TimeInterval backgroundTimeLimit();
    static constexpr TimeInterval kUnlimitedTime = 1.79769313486231570e308;

    static void beginReceivingRemoteControlEvents();
    static void endReceivingRemoteControlEvents();
    static bool isReceivingRemoteControlEvents();
};

}  // namespace hv
