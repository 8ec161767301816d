#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Clock.h"
#include "Value.h"

namespace hv {

// One run loop per thread that needs one, built on poll(): file-descriptor
// watches, timers, delayed calls keyed by (target, name, argument) and
// functions posted from any thread. Every deadline reads Clock::shared().
//
// A turn runs, in this order: the functions posted before the turn began,
// the timers and delayed calls that were due when the turn began, then one
// poll() of the watched descriptors (not waiting when anything else is ready)
// and the handlers of the ready ones.
class RunLoop {
public:
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The calling thread's loop, made on first use.
    static RunLoop& current();
    // The main thread's loop. The main thread is the first to call
    // markCurrentThreadAsMain() (the program's and the test's main do).
    static RunLoop& main();
    static void markCurrentThreadAsMain();
    static bool isMainThread();
    // Wakes every loop of the process (a manual clock was advanced).
    static void wakeAll();

    // Runs fn on the main thread. On the main thread with waitUntilDone it
    // runs inline; otherwise it is queued for the main loop's next turn, and
    // with waitUntilDone the caller blocks until it has run.
    static void performOnMain(std::function<void()> fn, bool waitUntilDone);

    // Queues fn for this loop's next turn; safe from any thread.
    void post(std::function<void()> fn);

    // Delayed calls, keyed for cancellation by target, name and argument.
    void performAfterDelay(const void* target, std::string_view name, const Value& argument, TimeInterval delay,
                           std::function<void()> fn);
    void cancelPerforms(const void* target);
    void cancelPerforms(const void* target, std::string_view name);
    void cancelPerforms(const void* target, std::string_view name, const Value& argument);
    bool hasPerform(const void* target, std::string_view name) const;

    // Runs turns until stop() is called.
    void run();
    void stop();
    // One turn, waiting at most maxWait real seconds for something to do.
    void runOnce(TimeInterval maxWait);
    // Runs turns until the condition holds or timeout real seconds passed;
    // returns the condition's last value. For tests and synchronous waits.
    bool runUntil(const std::function<bool()>& condition, TimeInterval timeout);
    // Runs turns until nothing is ready without waiting.
    void drain();

    // Drops every pending delayed call and posted function (test isolation).
    void discardPending();

    struct Scheduled;
    struct WatchState;

private:
    friend class Timer;
    friend class FdWatch;
    RunLoop();
    void schedule(const std::shared_ptr<Scheduled>& entry);
    void unschedule(const std::shared_ptr<Scheduled>& entry);
    void addWatch(const std::shared_ptr<WatchState>& watch);
    void removeWatch(const std::shared_ptr<WatchState>& watch);
    void wake();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A repeating or one-shot timer on a run loop, owned by the object that uses
// it: destroying or invalidating it cancels it, also from inside its own
// callback.
class Timer {
public:
    Timer(TimeInterval interval, bool repeats, std::function<void(Timer&)> fn, RunLoop& loop = RunLoop::current());
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void invalidate();
    bool isValid() const;
    TimeInterval interval() const;
    TimeInterval fireDate() const;  // in Clock::shared().now() time
    void setFireDate(TimeInterval date);
    void fire();

private:
    std::shared_ptr<RunLoop::Scheduled> entry_;
    RunLoop* loop_;
};

// Watches one file descriptor for poll() events on a run loop until
// destroyed. The handler receives the returned events.
class FdWatch {
public:
    FdWatch(int fd, short events, std::function<void(short revents)> handler, RunLoop& loop = RunLoop::current());
    ~FdWatch();
    FdWatch(const FdWatch&) = delete;
    FdWatch& operator=(const FdWatch&) = delete;

    int fd() const;
    void setEvents(short events);
    short events() const;

private:
    std::shared_ptr<RunLoop::WatchState> state_;
    RunLoop* loop_;
};

}  // namespace hv
