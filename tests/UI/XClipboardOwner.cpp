/*
 * Claims the CLIPBOARD selection on a connection of its own and answers other clients' requests
 * for the text. The constructor makes the owning window, checks the claim and only then starts the
 * thread, which alone uses the connection until the destructor has joined it. When the display
 * can't be opened no thread starts, and owns() stays false.
 */
#include "XClipboardOwner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>

namespace hv {

XClipboardOwner::XClipboardOwner(const std::string& display, std::string text)
    : display_(XOpenDisplay(display.c_str())), text_(std::move(text)) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    XSetSelectionOwner(display_, clipboard, window_, CurrentTime);
    owns_ = XGetSelectionOwner(display_, clipboard) == window_;
    XSync(display_, False);
    server_ = std::thread([this] { serve(); });
}

XClipboardOwner::~XClipboardOwner() {
    stop_ = true;
    // The thread must end before the connection it reads from is closed.
    if (server_.joinable()) server_.join();
    if (display_) XCloseDisplay(display_);
}

void XClipboardOwner::serve() {
    Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom targets = XInternAtom(display_, "TARGETS", False);
    while (!stop_) {
        // XNextEvent would block with no event queued, so the loop sleeps 5 ms instead and soon
        // sees stop_.
        if (!XPending(display_)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != SelectionRequest) continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XSelectionEvent answer{};
        answer.type = SelectionNotify;
        answer.requestor = request.requestor;
        answer.selection = request.selection;
        answer.target = request.target;
        answer.time = request.time;
        // Older clients may name no property; the target's atom then serves as one.
        answer.property = request.property ? request.property : request.target;
        if (request.target == utf8) {
            XChangeProperty(display_, request.requestor, answer.property, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text_.data()), int(text_.size()));
        } else if (request.target == targets) {
            Atom offered[] = {targets, utf8};
            XChangeProperty(display_, request.requestor, answer.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
        } else {
            // A reply with no property tells the requestor that its target is refused.
            answer.property = None;
        }
        XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&answer));
        XFlush(display_);
    }
}

}  // namespace hv
