/*
 * Registers itself as the loop's deferred slot, so the destructor has to take it out before its
 * memory goes.
 */
#include "DeferEvent.h"

namespace hv {

DeferEvent::DeferEvent(std::function<void()> callback, RunLoop& loop) : callback_(std::move(callback)), loop_(&loop) {}

DeferEvent::~DeferEvent() { cancel(); }

void DeferEvent::schedule() { loop_->addDeferred(*this); }

void DeferEvent::cancel() { loop_->removeDeferred(*this); }

void DeferEvent::run() { callback_(); }

}  // namespace hv
