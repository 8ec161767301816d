#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Platform/Foundation/Registration.h"

namespace hv {

class InterfaceFileOwner;
class View;

// Interface files as code: one builder per file name makes the file's
// views, connects the outlets it names and wires its actions to the owner.
// Main thread only.
class InterfaceFile {
public:
    using Builder = std::function<std::shared_ptr<View>(InterfaceFileOwner& owner)>;
    // Told of an outlet a file names that its owner does not have.
    using UnknownOutletHandler = std::function<void(const std::string& file, const std::string& outlet)>;

    // Replaces any builder of that name.
    static void registerBuilder(const std::string& name, Builder builder);
    static bool exists(const std::string& name);
    // The file's top view, its outlets connected; nullptr when no file has the name.
    static std::shared_ptr<View> load(const std::string& name, InterfaceFileOwner& owner);

    // An owner was given an outlet it does not have: a misspelt name, or a
    // view nobody reads. The file being loaded and the outlet are logged
    // once a run, and told to the installed handler (the tests' fails them)
    // every time.
    static void reportUnknownOutlet(const std::string& outlet);
    [[nodiscard]] static Registration setUnknownOutletHandler(UnknownOutletHandler handler);
};

}  // namespace hv
