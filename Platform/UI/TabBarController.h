#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "TabContainer.h"
#include "ViewController.h"

namespace hv {

class Button;
class NavigationController;
class TabBarControllerDelegate;

// The platform's tab controller: a bar of up to five tabs at the bottom and
// the selected tab's screen above it. With more than five screens the fifth
// tab is "More": a navigation controller whose list holds the rest, each
// pushed when chosen. A tap on a tab tells the delegate. The More list's
// Edit button lets the user rearrange the tabs: in the sheet that replaces
// the content, a customisable screen picked and then a tab of the bar trade
// places; Done ends it and tells the delegate the order. Screens get their
// appearance calls while the controller is on a window. Main thread only.
class TabBarController : public ViewController, public TabContainer {
public:
    static constexpr size_t kMaxTabs = 5;
    static constexpr double kBarHeight = 49;

    TabBarController();
    ~TabBarController() override;

    TabBarControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(TabBarControllerDelegate* delegate) override { delegate_ = delegate; }
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const override { return viewControllers_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) override;
    // An index past the fourth, with a More tab, is shown inside More.
    size_t selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(size_t index);
    ViewController* selectedViewController() const override;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller) override;
    // The More tab's controller; nullptr with five screens or fewer.
    NavigationController* moreNavigationController() const override;
    // The screens the user may rearrange; a new list of screens makes it all of them.
    const std::vector<std::shared_ptr<ViewController>>& customizableViewControllers() const { return customizable_; }
    void setCustomizableViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) override {
        customizable_ = std::move(controllers);
    }
    View& tabBar();
    void beginCustomizingTabBar();
    bool isCustomizing() const { return customizingSheet_ != nullptr; }
    void endCustomizingTabBar();

    // Back in the tab shown (More's list included).
    bool goBackALevel() override;
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    bool hasMore() const { return viewControllers_.size() > kMaxTabs; }
    size_t tabCount() const { return std::min(viewControllers_.size(), kMaxTabs); }
    // The screen of a tab: its own, or More for the fifth when there is More.
    std::shared_ptr<ViewController> tabController(size_t tab) const;
    std::shared_ptr<ViewController> shownController() const;
    void rebuildTabs();
    void showTab(size_t tab);
    void userSelectedTab(size_t tab);
    void showInMore(size_t index);
    void buildMoreList();
    void pickForMove(ViewController* controller);
    void moveToTab(size_t tab);

    TabBarControllerDelegate* delegate_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> viewControllers_;
    std::vector<std::shared_ptr<ViewController>> customizable_;
    size_t selectedIndex_ = 0;
    size_t shownTab_ = static_cast<size_t>(-1);
    std::shared_ptr<NavigationController> more_;
    std::shared_ptr<View> bar_;
    std::shared_ptr<View> content_;
    std::vector<std::shared_ptr<Button>> tabs_;
    std::shared_ptr<View> customizingSheet_;
    ViewController* pickedForMove_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> orderBeforeCustomizing_;
};

}  // namespace hv
