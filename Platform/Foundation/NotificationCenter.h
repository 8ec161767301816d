#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Registration.h"
#include "Value.h"

namespace hv {

struct Notification {
    std::string name;
    void* object = nullptr;  // the sender, by identity (the platform's id)
    Value userInfo;

    template <class T>
    T* objectAs() const { return static_cast<T*>(object); }
};

// Named notifications with a sender and userInfo. Observers are registered
// by (observer, name, object): an empty name hears every name, a null object
// every sender. Observers are called in registration order on the posting
// thread; an observer removed during a post is not called afterwards.
// Any thread.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // The token removes this one observation; removeObserver removes every
    // observation of the observer, token or not.
    [[nodiscard]] Registration addObserver(const void* observer, std::string_view name, const void* object,
                                           Handler handler);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, std::string_view name, const void* object = nullptr);

    void post(std::string_view name, void* object = nullptr, const Value& userInfo = Value());
    void post(const Notification& notification);
    // Posts on the main thread: inline there, queued from any other thread.
    void postOnMain(std::string_view name, void* object = nullptr, const Value& userInfo = Value());

    size_t observerCount(std::string_view name) const;

private:
    struct Entry;
    template <class Matches>
    void removeWhere(Matches matches);

    mutable std::recursive_mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    std::shared_ptr<const char> life_ = std::make_shared<const char>();
};

}  // namespace hv
