#pragma once

namespace hv {

// The help's screens by class name ("BVHelp", for the own item
// "HovraHelp") and its interface files. Main thread only.
class HelpScreens {
public:
    static void registerAll();
};

}  // namespace hv
