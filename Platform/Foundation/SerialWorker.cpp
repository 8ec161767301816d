#include "SerialWorker.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "WorkerThreads.h"

namespace hv {

// Shared with the worker, which may outlive the SerialWorker by the moment
// it takes to return.
struct SerialWorker::Queue {
    std::string name;
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::function<void()>> waiting;
    bool running = false;

    void drain();
    void stop();
};

void SerialWorker::Queue::drain() {
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex);
            if (waiting.empty()) return stop();
            work = std::move(waiting.front());
            waiting.pop_front();
        }
        // What the work holds goes with it, before the queue counts as idle.
        work();
    }
}

// Under the mutex.
void SerialWorker::Queue::stop() {
    running = false;
    idle.notify_all();
}

SerialWorker::SerialWorker(std::string name) : queue_(std::make_shared<Queue>()) { queue_->name = std::move(name); }

SerialWorker::~SerialWorker() { waitUntilIdle(); }

void SerialWorker::add(std::function<void()> work) {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->waiting.push_back(std::move(work));
        if (queue_->running) return;
        queue_->running = true;
    }
    if (WorkerThreads::shared().start(queue_->name, [queue = queue_] { queue->drain(); })) return;
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(queue_->mutex);
    dropped.swap(queue_->waiting);
    queue_->stop();
}

void SerialWorker::waitUntilIdle() {
    std::unique_lock lock(queue_->mutex);
    queue_->idle.wait(lock, [&] { return !queue_->running; });
}

}  // namespace hv
