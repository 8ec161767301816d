#pragma once

#include <vector>

#include "Platform/Foundation/Registration.h"

namespace hv {

// The library screens made by class name (the home menu's tabs, the
// server menus' own entries and known commands): registered once at start-up.
class BrowseScreens {
public:
    static void registerAll();
    // The menu screens' hooks below them: the context-menu screens of the
    // list screens, the account service's set-up window.
    [[nodiscard]] static std::vector<Registration> installHooks();
};

}  // namespace hv
