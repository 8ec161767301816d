#pragma once

#include <memory>

#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/tablescreen/SharedScreens.h"

namespace hv {

// The shared screens of a window with only a tab container, which the
// panel presents the screen saver on.
class TabsSharedScreens : public SharedScreens {
public:
    View* spinner() override { return nullptr; }
    HVUINoTabBarController* tabBarController() override { return tabs.get(); }
    std::shared_ptr<ViewController> getNowPlaying() override { return nullptr; }
    ViewController* NPviewController() override { return nullptr; }

    std::shared_ptr<HVUINoTabBarController> tabs = std::make_shared<HVUINoTabBarController>();
};

}  // namespace hv
