#include "Classes/links/LinkCheckQueue.h"

#include "Classes/links/LinkChecker.h"
#include "Platform/Foundation/DeferredRelease.h"

namespace hv {

LinkCheckQueue& LinkCheckQueue::shared() {
    // Kept for the whole run: checks may still be queued when the program ends.
    static LinkCheckQueue* queue = new LinkCheckQueue();
    return *queue;
}

LinkCheckQueue::LinkCheckQueue() : pump_([this] { startWaiting(); }, RunLoop::main()) {}

void LinkCheckQueue::add(std::shared_ptr<LinkChecker> checker) {
    waiting_.push_back(std::move(checker));
    pump_.schedule();
}

void LinkCheckQueue::startWaiting() {
    while (running_.size() < LinkChecker::MaxConcurrentProbes && !waiting_.empty()) {
        std::shared_ptr<LinkChecker> checker = std::move(waiting_.front());
        waiting_.pop_front();
        running_.insert(checker);
        const LinkChecker* key = checker.get();
        checker->performAsynchronousCheck([this, key] { finished(key); });
    }
}

void LinkCheckQueue::finished(const LinkChecker* checker) {
    for (auto it = running_.begin(); it != running_.end(); ++it) {
        if (it->get() != checker) continue;
        // The checker is still on its way out of its own call.
        DeferredRelease::onMainLoop().keep(*it);
        running_.erase(it);
        break;
    }
    pump_.schedule();
}

}  // namespace hv
