/*
 * Runs named threads as a group and sees them finish. Each start adds an entry to a list guarded
 * by one mutex; the worker's thread marks its entry returned under that mutex and wakes whoever
 * waits on the condition. Returned threads are moved out of the list under the mutex, then joined
 * with it released. Ending first closes the group to new work and calls the stops, then waits.
 */
#include "WorkerThreads.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>
#include <utility>

#include "Log.h"

namespace hv {

namespace {

// What the system shows of a thread's name.
constexpr size_t kThreadNameBytes = 15;

std::string joinedNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

WorkerThreads::~WorkerThreads() { end(INFINITY); }

WorkerThreads::Deadline WorkerThreads::after(TimeInterval seconds) {
    if (std::isinf(seconds)) return Deadline::max();
    // A negative interval counts as zero: -2 gives a deadline of now.
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<Deadline::duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
}

WorkerThreads& WorkerThreads::shared() {
    static auto* group = new WorkerThreads;
    return *group;
}

// The threads that have returned since the last start are joined here, so
// that a long run keeps no stacks of workers long gone.
bool WorkerThreads::start(const std::string& name, std::function<void()> body, std::function<void()> stop) {
    std::vector<std::thread> returned;
    bool started = false;
    {
        std::lock_guard lock(mutex_);
        // beginEnd() sets the flag under the same mutex, so a start is either refused here or
        // listed before the stops are gathered.
        if (ending_) return false;
        returned = takeReturned();
        started = startWorker(name, std::move(body), std::move(stop));
    }
    join(std::move(returned));
    return started;
}

bool WorkerThreads::startWorker(const std::string& name, std::function<void()> body, std::function<void()> stop) {
    Worker& worker = workers_.emplace_back();
    worker.name = name;
    worker.stop = std::move(stop);
    try {
        // The thread keeps a reference to its entry: a std::list never moves its elements, and an
        // entry is erased only once marked returned.
        worker.thread = std::thread([this, &worker, body = std::move(body)]() mutable {
            {
                // What the body holds goes here, before the thread counts as
                // returned: nothing of it is left to the thread's exit.
                std::function<void()> work = std::move(body);
                work();
            }
            // Waits until start() has let go of the mutex, so worker.thread is assigned before
            // takeReturned() can move it out.
            std::lock_guard returned(mutex_);
            worker.returned = true;
            changed_.notify_all();
        });
    } catch (const std::system_error& error) {
        HVLog("Cannot start a thread for the %s: %s", name.c_str(), error.what());
        // Without a thread nothing would ever mark this entry returned, and an unbounded wait
        // would never finish.
        workers_.pop_back();
        return false;
    }
    pthread_setname_np(worker.thread.native_handle(), name.substr(0, kThreadNameBytes).c_str());
    return true;
}

bool WorkerThreads::ending() const {
    std::lock_guard lock(mutex_);
    return ending_;
}

bool WorkerThreads::allReturned() const {
    return std::all_of(workers_.begin(), workers_.end(), [](const Worker& worker) { return worker.returned; });
}

std::vector<std::thread> WorkerThreads::takeReturned() {
    std::vector<std::thread> threads;
    for (auto worker = workers_.begin(); worker != workers_.end();) {
        if (!worker->returned) {
            ++worker;
            continue;
        }
        // Moved out before the erase: destroying a std::thread that is still joinable ends the
        // process.
        threads.push_back(std::move(worker->thread));
        worker = workers_.erase(worker);
    }
    return threads;
}

void WorkerThreads::join(std::vector<std::thread> threads) {
    for (std::thread& thread : threads) thread.join();
}

void WorkerThreads::waitForAll() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return allReturned(); });
    std::vector<std::thread> threads = takeReturned();
    lock.unlock();
    join(std::move(threads));
}

void WorkerThreads::beginEnd() {
    std::vector<std::function<void()>> stops;
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        for (Worker& worker : workers_)
            if (worker.stop && !worker.returned) stops.push_back(std::exchange(worker.stop, nullptr));
    }
    // Called with the mutex released, since a worker needs it to mark itself returned.
    for (const auto& stop : stops) stop();
}

std::vector<std::string> WorkerThreads::end(Deadline deadline) {
    beginEnd();
    std::unique_lock lock(mutex_);
    auto done = [this] { return allReturned(); };
    if (deadline == Deadline::max()) {
        changed_.wait(lock, done);
    } else {
        changed_.wait_until(lock, deadline, done);
    }
    std::vector<std::thread> threads = takeReturned();
    std::vector<std::string> left;
    // Only workers still running are in the list now; their entries stay, as their threads will
    // still write to them.
    for (const Worker& worker : workers_) left.push_back(worker.name);
    lock.unlock();
    join(std::move(threads));
    if (!left.empty())
        HVLog("%zu thread%s still running at the end, left to the exit: %s", left.size(), left.size() == 1 ? "" : "s",
              joinedNames(left).c_str());
    return left;
}

}  // namespace hv
