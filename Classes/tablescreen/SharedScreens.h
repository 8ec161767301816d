#pragma once

#include <memory>

#include "Platform/Foundation/HookSlot.h"

namespace hv {

class BarButtonItem;
class HVUINoTabBarController;
class SearchBar;
class View;
class ViewController;

// What the running application shares with its screens: the "Loading..."
// view, the tab controller, the now-playing controller, and the main
// screen's search bar with its global-search button. The application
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
    // The main screen's search bar and the button that switches it between
    // the local and the global search; none where no application runs.
    virtual std::shared_ptr<SearchBar> searchBar() { return nullptr; }
    virtual std::shared_ptr<BarButtonItem> globalSearchButton() { return nullptr; }
};

}  // namespace hv
