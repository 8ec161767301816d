#pragma once

#include <string>
#include <sys/types.h>

typedef struct _XDisplay Display;

namespace hv {

// A virtual X server (Debian's Xvfb) that the test starts for itself on a
// free display number and stops when done; DISPLAY names it meanwhile.
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;
    bool isRunning() const { return !name_.empty(); }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// Our own client connection to an X server, for sending input through it
// (the XTest extension) as a person's pointer would.
class XConnection {
public:
    explicit XConnection(const std::string& display);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    bool isOpen() const { return display_ != nullptr; }
    // Moves the pointer to the point of the window and clicks the first button.
    void clickAt(unsigned long window, int x, int y);

private:
    Display* display_;
};

}  // namespace hv
