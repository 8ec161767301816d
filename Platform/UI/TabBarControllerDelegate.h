#pragma once

#include <memory>
#include <vector>

namespace hv {

class ViewController;

// Asked before the user's pick of a tab takes effect (true lets it), told
// when the user picked a tab of a tab container, and when the user ends
// rearranging its tabs (with the order then, and whether it changed).
class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(ViewController&, ViewController&) { return true; }
    virtual void tabBarControllerDidSelectViewController(ViewController& tabSide, ViewController& selected) = 0;
    virtual void tabBarControllerDidEndCustomizing(ViewController&, const std::vector<std::shared_ptr<ViewController>>&,
                                                   bool) {}
};

}  // namespace hv
