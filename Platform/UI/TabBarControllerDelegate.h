#pragma once

namespace hv {

class ViewController;

// Told when the user picks a tab of a tab container.
class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual void tabBarControllerDidSelectViewController(ViewController& tabSide, ViewController& selected) = 0;
};

}  // namespace hv
