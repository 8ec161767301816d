#pragma once

#include <vector>

#include "Platform/Foundation/Registration.h"

namespace hv {

// The sharing screens made by class name ("BVWebView", "FBWebsiteView",
// "HVShareMailComposer") and the hooks through which the layers below
// reach the browser: the encyclopedia look-ups of the list screens, the
// help links' page.
class SharingScreens {
public:
    static void registerAll();
    [[nodiscard]] static std::vector<Registration> installHooks();
};

}  // namespace hv
