#pragma once

namespace hv {

// The shell's interface files as code: "CacheProgressOverlay" and "Error".
// The controllers that load them register them first.
class ShellInterfaceFiles {
public:
    // Registers every file once; later calls do nothing.
    static void registerAll();
};

}  // namespace hv
