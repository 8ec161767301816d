#pragma once

#include <functional>
#include <memory>
#include <string>

namespace hv {

class InterfaceFileOwner;
class View;

// Interface files as code: one builder per file name makes the file's
// views, connects the outlets it names and wires its actions to the owner.
// Main thread only.
class InterfaceFile {
public:
    using Builder = std::function<std::shared_ptr<View>(InterfaceFileOwner& owner)>;

    // Replaces any builder of that name.
    static void registerBuilder(const std::string& name, Builder builder);
    static bool exists(const std::string& name);
    // The file's top view, its outlets connected; nullptr when no file has the name.
    static std::shared_ptr<View> load(const std::string& name, InterfaceFileOwner& owner);
};

}  // namespace hv
