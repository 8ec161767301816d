#pragma once

namespace hv {

// The help's interface files: "HelpPad", the help view with its buttons
// wired to the owner's actions, and "SplashPad", the first start's frame
// around it. Main thread only.
class HelpInterfaceFiles {
public:
    static void registerAll();
};

}  // namespace hv
