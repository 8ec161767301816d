#pragma once

#include <gio/gio.h>

#include <string>

namespace hv {

// The desktop's program for mailto: links while alive: a command line, given
// the link, that GIO keeps as an application of the user's and the default
// for the scheme, in the user's folders (the test process's own). GIO knows
// of it, and forgets it, at once; files written into the folders would
// reach it only once it noticed them, and not at all once it had read
// folders of an earlier setting.
class DesktopMailHandler {
public:
    explicit DesktopMailHandler(const std::string& commandLine);
    ~DesktopMailHandler();
    DesktopMailHandler(const DesktopMailHandler&) = delete;
    DesktopMailHandler& operator=(const DesktopMailHandler&) = delete;
    bool isInstalled() const { return installed_; }

private:
    GAppInfo* application_;
    bool installed_ = false;
};

}  // namespace hv
