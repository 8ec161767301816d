/*
 * The watch is registered for exactly its own lifetime; fd and events are set before the loop sees
 * it.
 */
#include "FdWatch.h"

namespace hv {

FdWatch::FdWatch(int fd, short events, std::function<void(short)> handler, RunLoop& loop)
    : handler_(std::move(handler)), loop_(&loop) {
    WatchSlot::fd = fd;
    WatchSlot::events = events;
    loop_->addWatch(*this);
}

FdWatch::~FdWatch() { loop_->removeWatch(*this); }

}  // namespace hv
