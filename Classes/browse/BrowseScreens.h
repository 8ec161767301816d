#pragma once

namespace hv {

// The library screens made by class name (the home menu's tabs, the
// server menus' own entries): registered once at start-up.
class BrowseScreens {
public:
    static void registerAll();
};

}  // namespace hv
