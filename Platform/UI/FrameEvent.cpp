/*
 * Hands itself by address to the shared FrameSource, so the destructor must take it out of the
 * queue.
 */
#include "FrameEvent.h"

#include "FrameSource.h"

namespace hv {

FrameEvent::FrameEvent(std::function<void()> callback, Phase phase) : callback_(std::move(callback)), phase_(phase) {}

FrameEvent::~FrameEvent() { cancel(); }

void FrameEvent::schedule() { FrameSource::shared().add(*this); }

void FrameEvent::cancel() { FrameSource::shared().remove(*this); }

}  // namespace hv
