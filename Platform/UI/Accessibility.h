#pragma once

namespace hv {

// The screen reader's notifications. There is no reader here: a posted
// layout change is counted, so that tests can see whether a screen told
// the reader that what it says has changed. Main thread only.
class Accessibility {
public:
    static void postLayoutChanged();
    static int layoutChangedCount();
};

}  // namespace hv
