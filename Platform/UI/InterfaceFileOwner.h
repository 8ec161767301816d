#pragma once

#include <memory>
#include <string>

#include "Control.h"

namespace hv {

class View;

// The owner an interface file is loaded for (the platform's "File's
// Owner"): the file connects the views it names to the owner's outlets and
// wires its controls to the owner's actions, both by name.
class InterfaceFileOwner {
public:
    virtual ~InterfaceFileOwner() = default;
    virtual void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) = 0;
    // The owner's action of that name; an empty one when it has none.
    virtual Control::Action actionNamed(const std::string& name) = 0;
    // The owner's life when it is shared-owned, so that the file's controls
    // watch it (see TargetWatch); none for an owner that is not.
    virtual std::weak_ptr<const void> watchedLife() { return {}; }
};

}  // namespace hv
