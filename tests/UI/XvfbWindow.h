#pragma once

#include <memory>

#include "XConnection.h"
#include "XvfbDisplay.h"

namespace hv {

class GtkWindowHost;
class Window;

// A window of ours shown on an X server the test starts itself (Debian's
// Xvfb) as the program shows it on a desktop: GTK draws it, and the web
// views made while it shows are WebKit's. Our own X connection clicks in it
// and reads its pixels. Main thread only.
class XvfbWindow {
public:
    XvfbWindow();
    ~XvfbWindow();
    XvfbWindow(const XvfbWindow&) = delete;
    XvfbWindow& operator=(const XvfbWindow&) = delete;

    // Shows the window and waits for its first whole drawing; false
    // without the X server, GTK or our connection.
    bool show(Window& window);
    // Takes the window off the X server (before the window itself goes).
    void close();
    GtkWindowHost& host() { return *host_; }
    XConnection& x() { return *x_; }
    // What the X server shows at the window's point, as 0xRRGGBB.
    long pixelAt(int x, int y);
    void clickAt(int x, int y);

private:
    DesktopEnvironment desktop_;
    XvfbDisplay& xvfb_ = XvfbDisplay::forThisProcess();
    std::unique_ptr<GtkWindowHost> host_;
    std::unique_ptr<XConnection> x_;
};

}  // namespace hv
