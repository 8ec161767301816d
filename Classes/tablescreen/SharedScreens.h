#pragma once

#include <memory>

#include "Platform/Foundation/HookSlot.h"

namespace hv {

class HVUINoTabBarController;
class View;
class ViewController;

// What the running application shares with its screens: the "Loading..."
// view, the tab controller, and the now-playing controller. The application
// delegate installs itself at start-up; without it each answers none (a
// screen tested alone). Main thread only.
class SharedScreens : public Installable<SharedScreens> {
public:
    virtual ~SharedScreens() = default;
    virtual View* spinner() = 0;
    virtual HVUINoTabBarController* tabBarController() = 0;
    // The now-playing controller, made on first use; nullptr without one.
    virtual std::shared_ptr<ViewController> getNowPlaying() = 0;
    // The one set, without making one.
    virtual ViewController* NPviewController() = 0;
};

}  // namespace hv
