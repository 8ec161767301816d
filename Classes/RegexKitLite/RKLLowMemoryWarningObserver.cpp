#include "RKLLowMemoryWarningObserver.h"

#include <atomic>

#include "Classes/RegexKitLite/RKLRegexCache.h"
#include "Platform/Foundation/RunLoop.h"

namespace hv {

namespace {

// The observer's identity for the centre and for the delayed retries.
const char observerToken = 0;

}  // namespace

void RKLLowMemoryWarningObserver::registerOnce() {
    static std::atomic<bool> registered{false};
    bool expected = false;
    if (!registered.compare_exchange_strong(expected, true)) return;
    NotificationCenter::defaultCenter().addObserver(&observerToken, kNotificationName, nullptr,
                                                    [](const Notification& note) { lowMemoryWarning(note); });
}

void RKLLowMemoryWarningObserver::lowMemoryWarning(const Notification& notification) {
    if (RKLRegexCache::shared().clearStringCacheIfUnlocked()) return;
    RunLoop::current().performAfterDelay(&observerToken, "lowMemoryWarning:", notification.userInfo, 0.1,
                                         [notification] { lowMemoryWarning(notification); });
}

}  // namespace hv
