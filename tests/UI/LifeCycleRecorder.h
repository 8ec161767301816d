#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Platform/UI/SharedApplication.h"

namespace hv {

// An application delegate that writes down the life-cycle calls it hears.
class LifeCycleRecorder : public ApplicationDelegate {
public:
    bool didFinishLaunching() override { return true; }
    void willResignActive() override { calls.push_back("resign"); }
    void didEnterBackground() override { calls.push_back("background"); }
    void willEnterForeground() override { calls.push_back("foreground"); }
    void didBecomeActive() override { calls.push_back("active"); }
    void didReceiveMemoryWarning() override { calls.push_back("memory warning"); }
    // What was heard since the last look.
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
};

}  // namespace hv
