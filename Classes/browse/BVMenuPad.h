#pragma once

#include <memory>

#include "BVMenu.h"
#include "Classes/server/HVSqueezeNetwork.h"

namespace hv {

// The menu screen the system makes wherever a server menu shows: the
// main-menu entries, sub-menus, the account service's set-up window. Its
// context menus open in a popover at the row. Main thread only.
class BVMenuPad : public BVMenu {
public:
    // The modal screen of the account service's set-up window, with its
    // custom items; nullptr when its query holds no command words.
    static std::shared_ptr<BVMenuPad> initWithSetupWindow(const HVSqueezeNetwork::SetupWindow& window);
};

}  // namespace hv
