#pragma once

namespace hv {

// The Twitter side's interface files as code: "LoginView" (the set-up
// pages' scrolling form) and "ProgressView" (the overlay over a page while
// it waits). The controllers that load them register them first.
class TwitterInterfaceFiles {
public:
    // Registers every file once; later calls do nothing.
    static void registerAll();
};

}  // namespace hv
