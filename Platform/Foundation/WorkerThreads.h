#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Clock.h"

namespace hv {

// A group of threads started for work of their own: short workers (a host
// look-up, a removal from the disk), and those the end tells to stop: a
// long-lived one that runs until then (a loader's run loop), a sort that
// the end cuts short. Each is counted until its body has returned, and
// joined at the next start or the end, so that whoever owns the group can
// see them all end: the program's end does so with shared() before its
// statics go, so that no thread of its own runs into an object being
// destroyed.
//
// A body's captures are destroyed on its thread before it counts as ended.
// Once the end has begun nothing starts any more, and what a worker still
// hands to the main loop goes nowhere (that loop is closed by then).
//
// Threads: any thread may start workers and ask whether the end has begun;
// waitForAll() and end() belong to the owner.
class WorkerThreads {
public:
    WorkerThreads() = default;
    // Ends the group without a bound: every thread has returned after it.
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // The program's group. Never destroyed: a worker left running past the
    // end's bound may still look at it while the process exits.
    static WorkerThreads& shared();

    using Deadline = std::chrono::steady_clock::time_point;
    // Real seconds from now (INFINITY: Deadline::max()).
    static Deadline after(TimeInterval seconds);

    // Runs body on a new thread named after the work (as the system shows
    // it, at most 15 bytes); false, and body dropped unrun, once the end has
    // begun. stop, when given, is called once from the thread that ends the
    // group, while body runs, and makes it return soon.
    bool start(const std::string& name, std::function<void()> body, std::function<void()> stop = nullptr);

    bool ending() const;
    // Waits, however long, until every thread started so far, and every one
    // they start meanwhile, has returned, and joins them.
    void waitForAll();
    // Begins the end, once: nothing starts from now on, and the threads
    // started with a stop are told to stop.
    void beginEnd();
    // Begins the end and waits for every thread until the deadline (real
    // time; Deadline::max() waits however long); those that returned are
    // joined. Returns the names of those still running then, which are left
    // to the process's exit: a worker caught in a call that cannot be
    // interrupted (a name server that does not answer) touches nothing of
    // the program once that call returns.
    std::vector<std::string> end(Deadline deadline);
    std::vector<std::string> end(TimeInterval bound) { return end(after(bound)); }

private:
    struct Worker {
        std::string name;
        std::function<void()> stop;
        std::thread thread;
        bool returned = false;
    };

    // Under the mutex.
    bool startWorker(const std::string& name, std::function<void()> body, std::function<void()> stop);
    // Under the mutex.
    bool allReturned() const;
    // Under the mutex: moves out the workers whose bodies have returned.
    std::vector<std::thread> takeReturned();
    static void join(std::vector<std::thread> threads);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Worker> workers_;
    bool ending_ = false;
};

}  // namespace hv
