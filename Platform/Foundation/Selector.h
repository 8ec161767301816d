#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace hv {

// The life of a callback's target, as the callback's holder keeps it. A
// target that is shared-owned (derives from std::enable_shared_from_this)
// and already owned is watched: once it is gone, isGone says so. Any other
// target (a plain object, one still being constructed) is never taken for
// gone. Read it on the target's thread, where that watch is reliable.
class TargetWatch {
public:
    TargetWatch() = default;
    explicit TargetWatch(std::weak_ptr<const void> life) : life_(std::move(life)), watched_(!isEmpty(life_)) {}

    bool isGone() const { return watched_ && life_.expired(); }

private:
    static bool isEmpty(const std::weak_ptr<const void>& life) {
        std::weak_ptr<const void> none;
        return !life.owner_before(none) && !none.owner_before(life);
    }

    std::weak_ptr<const void> life_;
    bool watched_ = false;
};

// The target's life when it is shared-owned and already owned; none otherwise
// (a target still being constructed has no owner yet). A target known only
// by an interface may tell its life through watchedLife().
template <class Target>
std::weak_ptr<const void> lifeOf(Target* target) {
    if (!target) return {};
    if constexpr (requires { target->weak_from_this(); }) {
        return std::weak_ptr<const void>(target->weak_from_this());
    } else if constexpr (requires { target->watchedLife(); }) {
        return target->watchedLife();
    } else {
        return {};
    }
}

template <class Target>
TargetWatch watch(Target* target) {
    return TargetWatch(lifeOf(target));
}

// A target's method as a callback: the method's name, so that two
// registrations of the same target and method can be recognised, and the
// bound call. An empty selector is a target that does not answer. Once a
// watched target is gone the selector answers nothing, so a result, a push
// or a tap that arrives late never reaches a destroyed object. Any thread
// may copy a selector; call it only on its target's thread.
template <class Signature>
class Selector;

template <class R, class... Args>
class Selector<R(Args...)> {
public:
    Selector() = default;
    Selector(std::nullptr_t) {}
    Selector(std::string name, std::function<R(Args...)> call, std::weak_ptr<const void> targetLife = {})
        : name_(std::move(name)), call_(std::move(call)), target_(std::move(targetLife)) {}
    Selector(std::function<R(Args...)> call, TargetWatch target) : call_(std::move(call)), target_(std::move(target)) {}

    explicit operator bool() const { return static_cast<bool>(call_); }
    const std::string& name() const { return name_; }
    // The watched target has been destroyed.
    bool targetIsGone() const { return target_.isGone(); }
    R operator()(Args... args) const {
        if (targetIsGone()) return R();
        return call_(std::forward<Args>(args)...);
    }

private:
    std::string name_;
    std::function<R(Args...)> call_;
    TargetWatch target_;
};

template <class Target, class R, class... Params>
Selector<R(Params...)> makeSelector(Target* target, R (Target::*method)(Params...), std::string name) {
    return Selector<R(Params...)>(
        std::move(name), [target, method](Params... args) { return (target->*method)(std::forward<Params>(args)...); },
        lifeOf(target));
}

// HV_SELECTOR(this, HVServer, updateServerCometCallback)
#define HV_SELECTOR(target, Class, method) ::hv::makeSelector<Class>(target, &Class::method, #method)

}  // namespace hv
