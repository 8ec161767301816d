#pragma once

#include <string>
#include <sys/types.h>

#include "XConnection.h"

namespace hv {

// A desktop's window manager (Debian's openbox) on the test's X server,
// started for the test and stopped when done, and a panel along the
// screen's foot that reserves its strip, as a desktop's panel does: the
// manager frames and places the windows within the rest, its work area.
class XWindowManager {
public:
    // display: the X server's name; x: a connection to it, which makes
    // the panel; configFile: the manager's configuration, where not its own
    // (a place of its choice for each window, say).
    XWindowManager(const std::string& display, XConnection& x, int panelHeight, const std::string& configFile = "");
    ~XWindowManager();
    XWindowManager(const XWindowManager&) = delete;
    XWindowManager& operator=(const XWindowManager&) = delete;
    // Whether the manager runs and the work area leaves the panel out.
    bool isRunning() const { return running_; }

private:
    pid_t pid_ = -1;
    bool running_ = false;
};

}  // namespace hv
