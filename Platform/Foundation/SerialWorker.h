#pragma once

#include <functional>
#include <memory>
#include <string>

namespace hv {

// Runs work one piece at a time, in the order given, on a worker of the
// program's group (WorkerThreads::shared()), never on the caller's thread:
// for calls that wait, such as a desktop service's answer or its prompt. A
// worker runs while work waits and returns when none does, so the
// program's end awaits what was given before it began; work given after
// that is dropped unrun. Any thread; the destructor waits for the work
// given before it, so that the work may use its owner.
class SerialWorker {
public:
    explicit SerialWorker(std::string name);
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void add(std::function<void()> work);
    // Waits, however long, until the work given so far has run. Never from
    // inside that work.
    void waitUntilIdle();

private:
    struct Queue;
    std::shared_ptr<Queue> queue_;
};

}  // namespace hv
