/*
 * Puts a window on the process's shared Xvfb through a GTK host, then opens a second connection
 * for clicks and pixels. Both exist after a show that returned true and until close.
 */
#include "XvfbWindow.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/GtkWindowHost.h"
#include "Platform/UI/Window.h"

namespace hv {

namespace {

constexpr double kFirstDrawingTimeout = 20.0;

}  // namespace

XvfbWindow::XvfbWindow() = default;

XvfbWindow::~XvfbWindow() { close(); }

bool XvfbWindow::show(Window& window) {
    if (!xvfb_.isRunning()) return false;
    window.makeKeyAndVisible();
    host_ = GtkWindowHost::create(window);
    if (!host_) return false;
    x_ = std::make_unique<XConnection>(xvfb_.name());
    return x_->isOpen() && RunLoop::main().runUntil(
                               [&] { return host_->hasDrawn() && window.dirtyRegion().isEmpty(); }, kFirstDrawingTimeout);
}

void XvfbWindow::close() {
    // Resetting an empty pointer does nothing, so the destructor may close again.
    x_.reset();
    host_.reset();
}

long XvfbWindow::pixelAt(int x, int y) { return x_->pixelAt(host_->xWindowId(), x, y); }

void XvfbWindow::clickAt(int x, int y) { x_->clickAt(host_->xWindowId(), x, y); }

}  // namespace hv
