#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Platform/UI/TabContainer.h"
#include "Platform/UI/ViewController.h"

namespace hv {

class HVUISplitMenuMenuController;
class NavigationController;
class TabBarControllerDelegate;

// The main screen's tab side without a tab bar: the tabs as a menu column
// on the left, the selected tab's screen to its right, under a header. The
// header, the area below it and the optional items above and below the menu
// come from the interface file (outlets "headerView", "mainView",
// "menuTopItem", "menuBottomItem"); without them a plain layout is made.
// Main thread only.
class HVUINoTabBarController : public ViewController, public TabContainer {
public:
    static constexpr size_t kNotFound = static_cast<size_t>(-1);
    static constexpr double kMenuWidth = 240;

    explicit HVUINoTabBarController(std::string interfaceFileName = {});
    ~HVUINoTabBarController() override;

    TabBarControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(TabBarControllerDelegate* delegate) override { delegate_ = delegate; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const override { return viewControllers_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) override {
        setViewControllers(std::move(controllers), false);
    }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    size_t selectedIndex() const { return hvSelectedIndex_; }
    void setSelectedIndex(size_t index) { setSelectedIndex(index, false); }
    // pop is true for the user's choice in the menu.
    void setSelectedIndex(size_t index, bool popIfDuplicate);
    ViewController* selectedViewController() const override;
    // A screen of no tab is shown alone, with no row selected.
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller) override;
    ViewController* shownOutsideTabs() const override;

    void setupPortraitMode() { layout(false); }
    void setupLandscapeMode() { layout(true); }
    HVUISplitMenuMenuController& menuController() const { return *menuController_; }
    // The screen shown in the content area.
    ViewController* shownViewController() const;
    View& contentView() const;

    // Back in the screen the content area shows.
    bool goBackALevel() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;

private:
    void layout(bool landscape);
    void showAlone(const std::shared_ptr<ViewController>& controller);
    bool isShown(size_t index) const;

    TabBarControllerDelegate* delegate_ = nullptr;
    size_t hvSelectedIndex_ = kNotFound;
    std::vector<std::shared_ptr<ViewController>> viewControllers_;
    std::shared_ptr<View> mainView_;
    std::shared_ptr<View> headerView_;
    std::shared_ptr<View> menuTopItem_;
    std::shared_ptr<View> menuBottomItem_;
    std::shared_ptr<HVUISplitMenuMenuController> menuController_;
    std::shared_ptr<ViewController> dummyChildController_;
    std::shared_ptr<NavigationController> intermediateNavCtrl_;
};

}  // namespace hv
