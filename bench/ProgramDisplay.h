#pragma once

#include <cstdlib>
#include <memory>

#include "tests/UI/XvfbDisplay.h"

namespace hv {

// Where a benchmark runs the program: headless (no display named), or in
// its window on a virtual X server of its own, which lives as long as the
// display. Failed when Xvfb did not start.
class ProgramDisplay {
public:
    explicit ProgramDisplay(bool headless) {
        if (headless) {
            unsetenv("DISPLAY");
            return;
        }
        xvfb_ = std::make_unique<XvfbDisplay>();
        setenv("NO_AT_BRIDGE", "1", 1);
    }
    bool failed() const { return xvfb_ && !xvfb_->isRunning(); }

private:
    std::unique_ptr<XvfbDisplay> xvfb_;
};

}  // namespace hv
