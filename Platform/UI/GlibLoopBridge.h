#pragma once

#include <memory>
#include <vector>

#include "Platform/Foundation/DeferEvent.h"
#include "Platform/Foundation/FdWatch.h"
#include "Platform/Foundation/TimerEvent.h"

typedef struct _GMainContext GMainContext;
typedef struct _GPollFD GPollFD;

namespace hv {

// Runs a GLib main context (GLib's default one, where GTK works, unless
// another is given) on our main run loop, so GTK and the
// rest of the program share one loop on one thread: the context's
// descriptors are watched by the loop, its timeout is a loop timer, and
// each time one of them is due the context is checked and dispatched, then
// prepared again. Nothing runs while nothing is due. Code of ours that calls
// GTK outside a dispatch (a redraw request) calls contextChanged(), as GLib
// wakes no context that its own thread owns. Main thread only.
class GlibLoopBridge {
public:
    GlibLoopBridge();
    explicit GlibLoopBridge(GMainContext* context);
    ~GlibLoopBridge();
    GlibLoopBridge(const GlibLoopBridge&) = delete;
    GlibLoopBridge& operator=(const GlibLoopBridge&) = delete;

    // Checks and dispatches on the next turn, then prepares again.
    void contextChanged();

private:
    void prepare();
    void dispatch();
    void watchDescriptors();

    GMainContext* context_;
    int priority_ = 0;
    std::vector<GPollFD> fds_;
    std::vector<std::unique_ptr<FdWatch>> watches_;
    TimerEvent timeout_;
    DeferEvent dispatchSoon_;
};

}  // namespace hv
