#pragma once

namespace hv {

// The tutorials' interface files as code, one per tutorial, named as the
// tutorials load them.
class TutorialInterfaceFiles {
public:
    static constexpr int kIntroTag = 10;
    static constexpr int kExitTag = 11;
    // Registers every file once; later calls do nothing.
    static void registerAll();
};

}  // namespace hv
