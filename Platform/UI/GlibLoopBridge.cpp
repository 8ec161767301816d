/*
 * Spreads each iteration of a GLib main context over turns of the program's own loop. prepare()
 * asks the context for its descriptors and timeout and arms watches and timers; dispatch() later
 * checks, dispatches and prepares the next round. fds_ and priority_ carry the answers from one to
 * the other.
 */
#include "GlibLoopBridge.h"

#include <glib.h>
#include <poll.h>

namespace hv {

GlibLoopBridge::GlibLoopBridge() : GlibLoopBridge(g_main_context_default()) {}

GlibLoopBridge::GlibLoopBridge(GMainContext* context)
    : context_(g_main_context_ref(context)),
      timeout_([this] { dispatch(); }),
      dispatchSoon_([this] { dispatch(); }) {
    g_main_context_acquire(context_);
    prepare();
}

GlibLoopBridge::~GlibLoopBridge() {
    watches_.clear();
    g_main_context_release(context_);
    g_main_context_unref(context_);
}

void GlibLoopBridge::contextChanged() { dispatchSoon_.schedule(); }

void GlibLoopBridge::prepare() {
    g_main_context_prepare(context_, &priority_);
    gint timeoutMs = 0;
    fds_.resize(8);
    for (;;) {
        // The query returns how many descriptors it needs: for 12 with room for 8, the array grows
        // and it asks again.
        int needed = g_main_context_query(context_, priority_, &timeoutMs, fds_.data(), gint(fds_.size()));
        if (size_t(needed) <= fds_.size()) {
            fds_.resize(size_t(needed));
            break;
        }
        fds_.resize(size_t(needed));
    }
    for (GPollFD& fd : fds_) fd.revents = 0;
    watchDescriptors();
    // Zero means a source is ready now, a negative value means no timeout, and 250 arms the timer
    // for 0.25 seconds.
    if (timeoutMs == 0) {
        dispatchSoon_.schedule();
    } else if (timeoutMs > 0) {
        timeout_.schedule(timeoutMs / 1000.0);
    } else {
        timeout_.cancel();
    }
}

void GlibLoopBridge::watchDescriptors() {
    // The old callbacks hold indexes into the previous fds_, so they go before new ones are made.
    watches_.clear();
    for (size_t i = 0; i < fds_.size(); ++i) {
        short events = short(fds_[i].events & (POLLIN | POLLOUT | POLLPRI));
        watches_.push_back(std::make_unique<FdWatch>(fds_[i].fd, events, [this, i](short revents) {
            if (i < fds_.size()) fds_[i].revents = revents;
            // Every ready descriptor of this turn is collected first.
            dispatchSoon_.schedule();
        }));
    }
}

void GlibLoopBridge::dispatch() {
    timeout_.cancel();
    if (g_main_context_check(context_, priority_, fds_.data(), gint(fds_.size()))) g_main_context_dispatch(context_);
    prepare();
}

}  // namespace hv
