/*
 * Carries the function that undoes a registration from token to token and runs it at most once,
 * provided the registry's life object still exists or the registry is permanent.
 */
#include "Registration.h"

#include <utility>

namespace hv {

Registration::Registration(std::weak_ptr<const void> registryLife, std::function<void()> remove)
    : registryLife_(std::move(registryLife)), remove_(std::move(remove)) {}

Registration::Registration(std::function<void()> remove) : registryIsPermanent_(true), remove_(std::move(remove)) {}

Registration::Registration(Registration&& other) noexcept
    : registryLife_(std::move(other.registryLife_)),
      registryIsPermanent_(other.registryIsPermanent_),
      remove_(std::exchange(other.remove_, nullptr)) {}

Registration& Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        reset();
        registryLife_ = std::move(other.registryLife_);
        registryIsPermanent_ = other.registryIsPermanent_;
        // Leaves the other token empty, which a plain move of a std::function does not promise.
        remove_ = std::exchange(other.remove_, nullptr);
    }
    return *this;
}

void Registration::reset() {
    // Emptied before the call, so a reset reached again from inside remove finds nothing to run.
    std::function<void()> remove = std::exchange(remove_, nullptr);
    std::shared_ptr<const void> registry = registryLife_.lock();
    registryLife_.reset();
    if (remove && (registry || registryIsPermanent_)) remove();
}

void Registration::detach() {
    remove_ = nullptr;
    registryLife_.reset();
}

}  // namespace hv
