#pragma once

#include <utility>

#include "Platform/Foundation/Registration.h"
#include "Platform/UI/FrameSource.h"
#include "Platform/UI/Window.h"

namespace hv {

// A display with its own frame clock, as the GTK window has, for a test on
// the driven clock: it shows the window at each frame, notes every frame
// the program asks for (whether or not the window changed) and gives it at
// the test's next step. Main thread only.
class CountingDisplay {
public:
    explicit CountingDisplay(Window& window) : window_(window) {
        window_.setDisplayRequest([this] { window_.display(); });
    }
    ~CountingDisplay() { window_.setDisplayRequest(nullptr); }
    CountingDisplay(const CountingDisplay&) = delete;
    CountingDisplay& operator=(const CountingDisplay&) = delete;

    // Gives the frame asked for since the last step, if one was.
    void step() {
        if (!std::exchange(asked_, false)) return;
        ++frames_;
        FrameSource::shared().frame();
    }
    int frames() const { return frames_; }

private:
    Window& window_;
    bool asked_ = false;
    int frames_ = 0;
    Registration clock_ = FrameSource::shared().attachDisplayClock([this] { asked_ = true; });
};

}  // namespace hv
