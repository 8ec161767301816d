#pragma once

#include <memory>
#include <vector>

namespace hv {

class NavigationController;
class TabBarControllerDelegate;
class ViewController;

// What the application asks of the main screen's tab side, whichever holds
// it: the platform's tab controller (a bar and the More list) or a container
// that lists its tabs in another way and may show a screen of no tab. A
// side without a More list or rearranging answers nullptr and ignores the
// customisable screens. Main thread only.
class TabContainer {
public:
    virtual ~TabContainer() = default;
    virtual void setDelegate(TabBarControllerDelegate* delegate) = 0;
    virtual const std::vector<std::shared_ptr<ViewController>>& viewControllers() const = 0;
    virtual void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) = 0;
    virtual ViewController* selectedViewController() const = 0;
    virtual void setSelectedViewController(const std::shared_ptr<ViewController>& controller) = 0;
    // The screen selected that is none of the tabs, which a new list of tabs
    // leaves in front; nullptr for a side that shows only its tabs.
    virtual ViewController* shownOutsideTabs() const { return nullptr; }
    virtual NavigationController* moreNavigationController() const { return nullptr; }
    virtual void setCustomizableViewControllers(std::vector<std::shared_ptr<ViewController>>) {}
};

}  // namespace hv
