#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace hv {

// What lets the application go on while it is in the background: background
// tasks, which a component begins while it has work to finish and ends when
// done, and the switch for receiving remote-control events (a headset's or
// the lock screen's play, pause, next). A task that is still running when the
// platform's background time runs out has its expiry handler called on the
// main run loop; on Linux the time never runs out by itself, and expire()
// stands for it. Any thread.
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

    static void beginReceivingRemoteControlEvents();
    static void endReceivingRemoteControlEvents();
    static bool isReceivingRemoteControlEvents();
};

}  // namespace hv
