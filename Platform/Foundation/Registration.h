#pragma once

#include <functional>
#include <memory>

namespace hv {

// What adding an observer, a listener or a notifier returns: the
// registration, undone when the token is destroyed or reset. Move-only; a
// class keeps the tokens of what it registered as members, so its teardown
// needs no list of its own. A token that outlives its registry does nothing.
// Used on the thread of its registry (the notification centre: any thread).
class Registration {
public:
    Registration() = default;
    // remove runs once, if the registry whose life is given still exists.
    Registration(std::weak_ptr<const void> registryLife, std::function<void()> remove);
    // For a registry that lives as long as the process.
    explicit Registration(std::function<void()> remove);
    ~Registration() { reset(); }
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    // Undoes the registration now.
    void reset();
    // Leaves the registration in place for good: only the registry's own
    // removal calls (by target, by id) take it away then.
    void detach();
    bool isHeld() const { return static_cast<bool>(remove_); }

private:
    std::weak_ptr<const void> registryLife_;
    bool registryIsPermanent_ = false;
    std::function<void()> remove_;
};

}  // namespace hv
