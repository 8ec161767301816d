#pragma once

#include <vector>

#include "Platform/Foundation/Registration.h"

namespace hv {

// The Twitter screens made by class name and the hooks through which the
// layers below ask whether Twitter is enabled.
class TwitterScreens {
public:
    static void registerAll();
    [[nodiscard]] static std::vector<Registration> installHooks();
};

}  // namespace hv
