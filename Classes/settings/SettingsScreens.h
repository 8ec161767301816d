#pragma once

#include <vector>

#include "Platform/Foundation/Registration.h"

namespace hv {

// The settings screens by class name ("BVSettings", "BVSPartyMode",
// "BVSPlaybackSettings"), their interface file, and the hook through which
// party mode's class side knows the menus. Main thread only.
class SettingsScreens {
public:
    static void registerAll();
    [[nodiscard]] static std::vector<Registration> installHooks();
};

}  // namespace hv
