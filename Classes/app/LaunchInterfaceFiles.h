#pragma once

namespace hv {

// The launch's interface files as code: "PasswordQuest" (the prompt's
// labels and fields by tag), "SpinnerPad" (the loading view) and
// "HovraMainWindow" (the header over the tab container). Their controllers
// register them first.
class LaunchInterfaceFiles {
public:
    // Registers every file once; later calls do nothing.
    static void registerAll();
};

}  // namespace hv
