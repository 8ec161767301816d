#include "XConnection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace hv {

XConnection::XConnection(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

XConnection::~XConnection() {
    if (display_) XCloseDisplay(display_);
}

void XConnection::clickAt(unsigned long window, int x, int y) {
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
}

namespace {

::Window findNamed(Display* display, ::Window window, const std::string& name) {
    char* windowName = nullptr;
    bool matches = XFetchName(display, window, &windowName) && windowName && name == windowName;
    if (windowName) XFree(windowName);
    if (matches) return window;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = findNamed(display, children[i], name);
    if (children) XFree(children);
    return found;
}

}  // namespace

unsigned long XConnection::findWindowNamed(const std::string& name) {
    return findNamed(display_, DefaultRootWindow(display_), name);
}

}  // namespace hv
