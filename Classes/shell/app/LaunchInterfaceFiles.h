#pragma once

namespace hv {

// The launch's interface files as code: "PasswordQuest" (the prompt's
// labels and fields by tag), "SpinnerPad" (the loading view), "HovraMainWindow"
// (the header over the tab container) and "HVHPadMain" (the main screen's
// tutorial: its introduction and exit control by tag). Their controllers
// register them first.
class LaunchInterfaceFiles {
public:
    static constexpr int kTutorialIntroTag = 10;
    static constexpr int kTutorialExitTag = 11;
    // Registers every file once; later calls do nothing.
    static void registerAll();
};

}  // namespace hv
