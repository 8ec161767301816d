#include "NotificationCenter.h"

#include <algorithm>

#include "RunLoop.h"

namespace hv {

struct NotificationCenter::Registration {
    const void* observer;
    std::string name;
    const void* object;
    Handler handler;
    bool active = true;
};

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::addObserver(const void* observer, std::string_view name, const void* object, Handler handler) {
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    registration->name = std::string(name);
    registration->object = object;
    registration->handler = std::move(handler);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    registrations_.push_back(std::move(registration));
}

void NotificationCenter::removeObserver(const void* observer) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto& list = registrations_;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& entry) {
                                  if (entry->observer != observer) return false;
                                  entry->active = false;
                                  return true;
                              }),
               list.end());
}

void NotificationCenter::removeObserver(const void* observer, std::string_view name, const void* object) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto& list = registrations_;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& entry) {
                                  if (entry->observer != observer) return false;
                                  if (!name.empty() && entry->name != name) return false;
                                  if (object && entry->object != object) return false;
                                  entry->active = false;
                                  return true;
                              }),
               list.end());
}

void NotificationCenter::post(std::string_view name, void* object, const Value& userInfo) {
    post(Notification{std::string(name), object, userInfo});
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (const auto& entry : registrations_) {
            if (!entry->name.empty() && entry->name != notification.name) continue;
            if (entry->object && entry->object != notification.object) continue;
            matching.push_back(entry);
        }
    }
    for (const auto& entry : matching)
        if (entry->active) entry->handler(notification);
}

void NotificationCenter::postOnMain(std::string_view name, void* object, const Value& userInfo) {
    Notification notification{std::string(name), object, userInfo};
    RunLoop::performOnMain([this, notification] { post(notification); }, false);
}

size_t NotificationCenter::observerCount(std::string_view name) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return size_t(std::count_if(registrations_.begin(), registrations_.end(),
                                [&](const auto& entry) { return entry->name == name; }));
}

}  // namespace hv
