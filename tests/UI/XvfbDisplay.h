#pragma once

#include <string>
#include <sys/types.h>

#include "tests/support/ScopedEnvironment.h"

namespace hv {

// A virtual X server (Debian's Xvfb) that the test starts for itself on a
// free display number and stops when done.
class XvfbDisplay {
public:
    // The one our own windows show on, which DISPLAY names from then on.
    // GTK connects to the first display it is given and keeps that
    // connection for the process's life, so this X server lives as long and
    // the cases share it.
    static XvfbDisplay& forThisProcess();

    // screen: its size and depth, as Xvfb's -screen takes them.
    explicit XvfbDisplay(const std::string& screen = "1280x1024x24");
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;
    bool isRunning() const { return !name_.empty(); }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The environment of a case that shows windows on the test's X server,
// while it lives: a desktop whatever the test run says (HOVRA_HEADLESS
// unset), no accessibility bus for GTK to look for (the X server has none),
// and GTK's own input method, whatever the machine has installed: GTK
// would otherwise take the input method a package put there (ibus's, which
// a desktop has), which types into a field in its own way and holds a
// connection to the session bus for the rest of the process.
class DesktopEnvironment : public ScopedEnvironment {
public:
    DesktopEnvironment()
        : ScopedEnvironment({{"HOVRA_HEADLESS", std::nullopt},
                             {"NO_AT_BRIDGE", "1"},
                             {"GTK_IM_MODULE", "gtk-im-context-simple"}}) {}
};

}  // namespace hv
