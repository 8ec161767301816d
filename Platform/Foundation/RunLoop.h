#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Clock.h"

namespace hv {

// One run loop per thread that needs one, built on poll(). What runs on it
// is owned by the objects that use it: a TimerEvent (a one-shot timer), a
// Timer (repeating), a DeferEvent (a call on the next turn), an InjectEvent
// (a wake-up from another thread) and an FdWatch (a descriptor's readiness)
// are members of their owner and are cancelled when it destroys them.
// Functions posted with post() or performOnMain() have no owner: they are for
// handing work to another thread.
//
// A turn runs, in this order: the functions posted, the deferred calls and
// the injected events that were waiting when the turn began; the timers that
// were due when the turn began; then one poll() of the watched descriptors
// (not waiting when anything else is ready) and the handlers of the ready
// ones. Every deadline reads Clock::shared().
//
// Threads: a loop runs on its own thread. post(), wakeAll(), performOnMain()
// and InjectEvent::schedule() may be called from any thread; everything else
// belongs to the loop's thread.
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
    // with waitUntilDone the caller blocks until it has run. False when fn
    // will never run: the main loop was closed (before the call or while
    // the caller waited), or its queue was discarded.
    static bool performOnMain(std::function<void()> fn, bool waitUntilDone);

    // Queues fn for this loop's next turn; safe from any thread.
    void post(std::function<void()> fn);

    // Runs turns until stop() is called.
    void run();
    void stop();
    // The loop has ended for good (the program is ending): the functions
    // still queued are dropped, and performOnMain no longer queues or waits.
    // Its own thread only.
    void close();
    // One turn, waiting at most maxWait real seconds for something to do;
    // false when it found nothing (no call, timer or ready descriptor).
    bool runOnce(TimeInterval maxWait);
    // Runs turns until the condition holds or timeout real seconds passed;
    // returns the condition's last value. For tests and synchronous waits.
    bool runUntil(const std::function<bool()>& condition, TimeInterval timeout);
    // Runs turns until one finds nothing ready without waiting: the loop is
    // idle until a timer's time comes or a descriptor or thread wakes it.
    void drain();

    // When the earliest timer is due, in Clock::shared().now() time;
    // infinity when none is set: until then only a descriptor or another
    // thread wakes the loop.
    TimeInterval nextTimerDeadline() const;

    // Drops every posted function and unschedules every timer and deferred
    // call, as if their owners had cancelled them (test isolation).
    void discardPending();

    // What the event classes hand to the loop. Each lives inside its owner;
    // the loop only points at it while it is scheduled.
    struct TimerSlot {
        virtual ~TimerSlot() = default;
        virtual void elapsed() = 0;
        TimeInterval deadline = 0;
        uint64_t sequence = 0;
        bool queued = false;
    };
    struct DeferSlot {
        virtual ~DeferSlot() = default;
        virtual void run() = 0;
        uint64_t turn = 0;
        bool queued = false;
    };
    struct InjectSlot {
        virtual ~InjectSlot() = default;
        virtual void run() = 0;
        bool queued = false;  // guarded by the loop
    };
    struct WatchSlot {
        virtual ~WatchSlot() = default;
        virtual void ready(short revents) = 0;
        int fd = -1;
        short events = 0;
    };

    void addTimer(TimerSlot& slot, TimeInterval deadline);
    void removeTimer(TimerSlot& slot);
    void addDeferred(DeferSlot& slot);
    void removeDeferred(DeferSlot& slot);
    // Any thread.
    void addInjected(InjectSlot& slot);
    // The loop's thread only.
    void removeInjected(InjectSlot& slot);
    void addWatch(WatchSlot& slot);
    void removeWatch(WatchSlot& slot);

private:
    RunLoop();
    void wake();
    // post(), but false (fn dropped) once the loop is closed.
    bool postUnlessClosed(std::function<void()> fn);
    bool runPosted();
    bool runDeferred();
    bool runInjected();
    bool runTimers();
    // False when nothing was ready.
    bool pollDescriptors(TimeInterval wait);
    bool hasWorkWaiting();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hv
