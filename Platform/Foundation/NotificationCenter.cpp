/*
 * Delivers named notifications to the handlers registered for them. Posting copies the matching
 * entries under the lock and calls them after releasing it, so a handler may itself add, remove or
 * post. Removal takes an entry out of the list and also clears its flag, which is how a post
 * already under way learns to skip it.
 */
#include "NotificationCenter.h"

#include <algorithm>
#include <atomic>

#include "RunLoop.h"

namespace hv {

struct NotificationCenter::Entry {
    Entry(const void* observer, std::string name, const void* object, Handler handler)
        : observer(observer), name(std::move(name)), object(object), handler(std::move(handler)) {}
    const void* observer;
    std::string name;
    const void* object;
    Handler handler;
    // Atomic because a post reads it outside the lock while another thread may be removing the
    // entry.
    std::atomic<bool> active = true;
};

NotificationCenter& NotificationCenter::defaultCenter() {
    // Allocated and never deleted, so code running during static destruction can still use it.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

Registration NotificationCenter::addObserver(const void* observer, std::string_view name, const void* object,
                                             Handler handler) {
    auto entry = std::make_shared<Entry>(observer, std::string(name), object, std::move(handler));
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        entries_.push_back(entry);
    }
    // The token holds the entry weakly, so it does not keep the handler alive; if the entry has
    // already gone, undoing does nothing.
    return Registration(life_, [this, weak = std::weak_ptr<Entry>(entry)] {
        if (std::shared_ptr<Entry> mine = weak.lock())
            removeWhere([&](const Entry& candidate) { return &candidate == mine.get(); });
    });
}

template <class Matches>
void NotificationCenter::removeWhere(Matches matches) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& entry) {
        if (!matches(*entry)) return false;
        entry->active = false;
        return true;
    });
}

void NotificationCenter::removeObserver(const void* observer) {
    removeWhere([&](const Entry& entry) { return entry.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, std::string_view name, const void* object) {
    removeWhere([&](const Entry& entry) {
        // An empty name or a null object matches anything here, so leaving object null also
        // removes observations made for one sender.
        return entry.observer == observer && (name.empty() || entry.name == name) &&
               (!object || entry.object == object);
    });
}

void NotificationCenter::post(std::string_view name, void* object, const Value& userInfo) {
    post(Notification{std::string(name), object, userInfo});
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (const auto& entry : entries_) {
            if (!entry->name.empty() && entry->name != notification.name) continue;
            if (entry->object && entry->object != notification.object) continue;
            matching.push_back(entry);
        }
    }
    for (const auto& entry : matching)
        if (entry->active) entry->handler(notification);
}

void NotificationCenter::postOnMain(std::string_view name, void* object, const Value& userInfo) {
    // Copies the name, since the caller's string_view may be gone when the queued call runs;
    // object travels only as an address.
    Notification notification{std::string(name), object, userInfo};
    RunLoop::performOnMain([this, notification] { post(notification); }, false);
}

size_t NotificationCenter::observerCount(std::string_view name) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Compares names exactly: observers registered under the empty name are not counted for a
    // specific one.
    return size_t(std::count_if(entries_.begin(), entries_.end(),
                                [&](const auto& entry) { return entry->name == name; }));
}

}  // namespace hv
