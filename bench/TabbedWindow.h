#pragma once

#include <memory>

#include "Classes/views/HVUINoTabBarController.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"

namespace hv {

// A shown window holding the tab container, a screen shown as the root of
// its selected tab, as a list screen's benchmarks want it. The tabs are
// emptied when it goes.
class TabbedWindow {
public:
    TabbedWindow() {
        window_->makeKeyAndVisible();
        tabs_->viewWillAppear(false);
        window_->addSubview(tabs_->viewPointer());
        tabs_->viewDidAppear(false);
    }
    ~TabbedWindow() {
        tabs_->setViewControllers({});
        RunLoop::main().drain();
    }
    TabbedWindow(const TabbedWindow&) = delete;
    TabbedWindow& operator=(const TabbedWindow&) = delete;

    // The screen in its own navigation controller, the only tab, drawn once.
    void show(const std::shared_ptr<ViewController>& screen) {
        auto navigation = std::make_shared<NavigationController>(screen);
        tabs_->setViewControllers({navigation});
        tabs_->setSelectedViewController(navigation);
        window_->display();
    }
    Window& window() { return *window_; }

private:
    std::shared_ptr<Window> window_ = std::make_shared<Window>();
    std::shared_ptr<HVUINoTabBarController> tabs_ = std::make_shared<HVUINoTabBarController>();
};

}  // namespace hv
