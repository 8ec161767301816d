#pragma once

namespace hv {

// The Twitter screens made by class name.
class TwitterScreens {
public:
    static void registerAll();
};

}  // namespace hv
