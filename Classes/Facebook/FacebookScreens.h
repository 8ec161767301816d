#pragma once

#include <vector>

#include "Platform/Foundation/Registration.h"

namespace hv {

// The Facebook screens made by class name ("FBLoginViewController" from the
// app gallery, "FBShareController" from the share menu) and the hooks
// through which the layers below reach the session: whether the share menu
// offers Facebook, and the mobile site's compose button.
class FacebookScreens {
public:
    static void registerAll();
    [[nodiscard]] static std::vector<Registration> installHooks();
};

}  // namespace hv
