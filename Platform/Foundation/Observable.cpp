#include "Observable.h"

#include <algorithm>

namespace hv {

void Observable::addObserver(std::string_view key, const void* observer, Handler handler) {
    auto registration = std::make_shared<Registration>();
    registration->key = std::string(key);
    registration->observer = observer;
    registration->handler = std::move(handler);
    registrations_.push_back(std::move(registration));
}

void Observable::removeObserver(const void* observer) {
    registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                        [&](const auto& entry) {
                                            if (entry->observer != observer) return false;
                                            entry->active = false;
                                            return true;
                                        }),
                         registrations_.end());
}

void Observable::removeObserver(const void* observer, std::string_view key) {
    registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                        [&](const auto& entry) {
                                            if (entry->observer != observer || entry->key != key) return false;
                                            entry->active = false;
                                            return true;
                                        }),
                         registrations_.end());
}

size_t Observable::observerCount(std::string_view key) const {
    return size_t(std::count_if(registrations_.begin(), registrations_.end(),
                                [&](const auto& entry) { return entry->key == key; }));
}

void Observable::didChange(std::string_view key, const Value& oldValue, const Value& newValue) {
    std::vector<std::shared_ptr<Registration>> matching;
    for (const auto& entry : registrations_)
        if (entry->key == key) matching.push_back(entry);
    for (const auto& entry : matching)
        if (entry->active) entry->handler(key, oldValue, newValue);
}

}  // namespace hv
