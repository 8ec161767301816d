#pragma once

#include <memory>
#include <utility>

#include "Registration.h"

namespace hv {

// Where a higher layer plugs one hook into a lower one (a pointer to its
// object, or a function). One hook at a time: installing replaces the one
// before. The token install returns takes its own hook out again, and does
// nothing once another hook has replaced it, so two owners installing in
// turn never uninstall each other. The slot itself lives as long as the
// process, as the class state holding it does. Main thread only.
template <class Hook>
class HookSlot {
public:
    [[nodiscard]] Registration install(Hook hook) {
        hook_ = std::move(hook);
        installed_ = std::make_shared<int>(0);
        return Registration(installed_, [this] {
            hook_ = Hook();
            installed_.reset();
        });
    }

    // The installed hook; an empty one (nullptr) when none is.
    const Hook& get() const { return hook_; }
    explicit operator bool() const { return static_cast<bool>(hook_); }

private:
    Hook hook_{};
    // Stands for the hook now installed: a replaced hook's token finds it gone.
    std::shared_ptr<int> installed_;
};

// The class side of an interface a higher layer installs one object of
// (the application's shared screens, say): Interface::installed(), nullptr
// until one is, and Interface::install(). Main thread only.
template <class Interface>
class Installable {
public:
    static Interface* installed() { return slot().get(); }
    [[nodiscard]] static Registration install(Interface* hook) { return slot().install(hook); }

private:
    static HookSlot<Interface*>& slot() {
        static HookSlot<Interface*> installedHook;
        return installedHook;
    }
};

}  // namespace hv
