#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <set>

#include "Platform/Foundation/DeferEvent.h"

namespace hv {

class LinkChecker;

// The class-wide queue of the link checks asked for with a callback: it
// holds each checker until it has delivered and lets at most four run at a
// time; the others start, in the order they came, as running ones end. A
// check starts on a later turn of the main loop, never inside the call that
// queued it. Main thread only; kept for the whole run.
class LinkCheckQueue {
public:
    static LinkCheckQueue& shared();

    void add(std::shared_ptr<LinkChecker> checker);
    size_t runningCount() const { return running_.size(); }
    size_t waitingCount() const { return waiting_.size(); }

private:
    LinkCheckQueue();
    void startWaiting();
    void finished(const LinkChecker* checker);

    std::deque<std::shared_ptr<LinkChecker>> waiting_;
    std::set<std::shared_ptr<LinkChecker>> running_;
    DeferEvent pump_;
};

}  // namespace hv
