#pragma once

#include <atomic>
#include <string>
#include <thread>

typedef struct _XDisplay Display;

namespace hv {

// Another X client that owns the CLIPBOARD selection with a text and hands
// it to whoever asks (as UTF8_STRING), on a thread of its own with its own
// connection, until it goes.
class XClipboardOwner {
public:
    XClipboardOwner(const std::string& display, std::string text);
    ~XClipboardOwner();
    XClipboardOwner(const XClipboardOwner&) = delete;
    XClipboardOwner& operator=(const XClipboardOwner&) = delete;
    bool owns() const { return owns_; }

private:
    void serve();

    Display* display_;
    unsigned long window_ = 0;
    std::string text_;
    bool owns_ = false;
    std::atomic<bool> stop_{false};
    std::thread server_;
};

}  // namespace hv
