#pragma once

#include <memory>

#include "Classes/tablescreen/SharedScreens.h"

namespace hv {

class Hovra4iPadAppDelegate;

// The application delegate's shared screens as the screens below the shell
// ask for them. Main thread only.
class AppSharedScreens : public SharedScreens {
public:
    explicit AppSharedScreens(Hovra4iPadAppDelegate& delegate) : delegate_(delegate) {}
    View* spinner() override;
    HVUINoTabBarController* tabBarController() override;
    std::shared_ptr<ViewController> getNowPlaying() override;
    ViewController* NPviewController() override;
    std::shared_ptr<SearchBar> searchBar() override;
    std::shared_ptr<BarButtonItem> globalSearchButton() override;

private:
    Hovra4iPadAppDelegate& delegate_;
};

}  // namespace hv
