#include "RKLLowMemoryWarningObserver.h"

#include <atomic>

#include "Classes/RegexKitLite/RKLRegexCache.h"
#include "Platform/Foundation/DelayedCalls.h"

namespace hv {

namespace {

// The observer's identity for the centre.
const char observerToken = 0;

// The retries, on the main loop, which lives as long as the process.
DelayedCalls& retries() {
    static DelayedCalls* calls = new DelayedCalls(RunLoop::main());
    return *calls;
}

}  // namespace

void RKLLowMemoryWarningObserver::registerOnce() {
    static std::atomic<bool> registered{false};
    bool expected = false;
    if (!registered.compare_exchange_strong(expected, true)) return;
    // Observes for the rest of the run.
    NotificationCenter::defaultCenter()
        .addObserver(&observerToken, kNotificationName, nullptr,
                     [](const Notification& note) { lowMemoryWarning(note); })
        .detach();
}

void RKLLowMemoryWarningObserver::lowMemoryWarning(const Notification& notification) {
    if (RKLRegexCache::shared().clearStringCacheIfUnlocked()) return;
    retries().perform("lowMemoryWarning:", notification.userInfo, kRetryDelay,
                      [notification] { lowMemoryWarning(notification); });
}

}  // namespace hv
