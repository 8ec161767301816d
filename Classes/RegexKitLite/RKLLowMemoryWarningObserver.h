#pragma once

#include "Platform/Foundation/NotificationCenter.h"

namespace hv {

// Empties the pattern cache when the system runs short of memory. There is no
// platform signal for that here; whoever learns of it posts
// "UIApplicationDidReceiveMemoryWarningNotification" on the default centre.
// Any thread; a retry runs on the run loop of the thread that got the warning.
class RKLLowMemoryWarningObserver {
public:
    static constexpr const char* kNotificationName = "UIApplicationDidReceiveMemoryWarningNotification";
    static constexpr double kRetryDelay = 0.1;

    // Registers with the default notification centre; only the first call
    // does anything.
    static void registerOnce();

    // Never waits for the cache's lock, since the poster may be the thread
    // holding it: when the lock is busy it tries again 0.1 s later on the
    // main run loop, until it gets it. Main thread.
    static void lowMemoryWarning(const Notification& notification);
};

}  // namespace hv
