/*
 * Registers itself as the loop's injected slot; the destructor cancels so that the loop is not
 * left holding a dead event.
 */
#include "InjectEvent.h"

namespace hv {

InjectEvent::InjectEvent(std::function<void()> callback, RunLoop& loop) : callback_(std::move(callback)), loop_(&loop) {}

InjectEvent::~InjectEvent() { cancel(); }

void InjectEvent::schedule() { loop_->addInjected(*this); }

void InjectEvent::cancel() { loop_->removeInjected(*this); }

void InjectEvent::run() { callback_(); }

}  // namespace hv
