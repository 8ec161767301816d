#pragma once

#include "Platform/Foundation/Value.h"

namespace hv {

// Music-service menu icons the program draws from its own resources: the
// icon's path on the server to the name of the resource image.
class ReplacementImages {
public:
    // A copy, so that no caller can change the fixed table.
    static Value table();
};

}  // namespace hv
