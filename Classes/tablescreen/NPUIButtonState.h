#pragma once

#include <memory>
#include <string>

#include "Platform/Foundation/Selector.h"
#include "Platform/Foundation/Value.h"

namespace hv {

class Control;
class DrawableImage;

// One named mode of a multi-state control: the mode word, the action (with
// its target, watched: once the target is gone the action does nothing),
// the image and the accessibility label. The target is kept as the key its
// action is registered under on a control. Main thread only.
struct NPUIButtonState {
    Value mode;
    Selector<void(Control&)> action;
    std::shared_ptr<DrawableImage> image;
    std::string accessibilityLabel;
    const void* target = nullptr;
};

}  // namespace hv
