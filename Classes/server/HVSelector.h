#pragma once

#include <functional>
#include <string>
#include <utility>

namespace hv {

// A target's method as a callback: the method's name, so that two
// registrations of the same target and method can be recognised, and the
// bound call. An empty selector is a target that does not answer.
template <class Signature>
class Selector;

template <class R, class... Args>
class Selector<R(Args...)> {
public:
    Selector() = default;
    Selector(std::nullptr_t) {}
    Selector(std::string name, std::function<R(Args...)> call) : name_(std::move(name)), call_(std::move(call)) {}

    explicit operator bool() const { return static_cast<bool>(call_); }
    const std::string& name() const { return name_; }
    R operator()(Args... args) const { return call_(std::forward<Args>(args)...); }

private:
    std::string name_;
    std::function<R(Args...)> call_;
};

template <class Target, class R, class... Params>
Selector<R(Params...)> makeSelector(Target* target, R (Target::*method)(Params...), std::string name) {
    return Selector<R(Params...)>(std::move(name),
                                  [target, method](Params... args) { return (target->*method)(std::forward<Params>(args)...); });
}

// HV_SELECTOR(this, HVServer, updateServerCometCallback)
#define HV_SELECTOR(target, Class, method) ::hv::makeSelector<Class>(target, &Class::method, #method)

}  // namespace hv
