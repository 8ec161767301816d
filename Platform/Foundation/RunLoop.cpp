#include "RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "UniqueFd.h"

namespace hv {

namespace {

std::mutex registryMutex;
// Never destroyed: a detached worker (a list's sort) may wake the loops
// while the process is ending, after the statics have gone.
std::set<RunLoop*>& allLoops() {
    static auto* loops = new std::set<RunLoop*>;
    return *loops;
}
RunLoop* mainLoop = nullptr;
std::thread::id mainThreadId;
// The calling thread's loop; owned by the thread, except the main loop, which
// lives to the end of the process so that nothing torn down at exit finds it gone.
thread_local RunLoop* threadLoop = nullptr;
thread_local std::unique_ptr<RunLoop> threadLoopOwner;

template <class Slot>
void eraseSlot(std::deque<Slot*>& list, Slot& slot) {
    list.erase(std::remove(list.begin(), list.end(), &slot), list.end());
}

}  // namespace

struct RunLoop::Impl {
    // Timers by deadline, those due together in the order they were set.
    struct EarlierFirst {
        bool operator()(const TimerSlot* a, const TimerSlot* b) const {
            if (a->deadline != b->deadline) return a->deadline < b->deadline;
            return a->sequence < b->sequence;
        }
    };

    UniqueFd wakeFd;
    bool stopped = false;
    uint64_t nextSequence = 0;
    // Counts the turns, so that a deferred call made during a turn waits for the next.
    uint64_t turn = 0;
    std::set<TimerSlot*, EarlierFirst> timers;
    std::deque<DeferSlot*> deferred;
    std::vector<WatchSlot*> watches;
    // Guards what other threads hand over.
    std::mutex postMutex;
    bool closed = false;
    std::deque<std::function<void()>> posted;
    std::deque<InjectSlot*> injected;
};

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {
    impl_->wakeFd.reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    std::lock_guard<std::mutex> lock(registryMutex);
    allLoops().insert(this);
}

RunLoop::~RunLoop() {
    std::lock_guard<std::mutex> lock(registryMutex);
    allLoops().erase(this);
    if (mainLoop == this) mainLoop = nullptr;
}

RunLoop& RunLoop::current() {
    if (!threadLoop) {
        threadLoopOwner.reset(new RunLoop());
        threadLoop = threadLoopOwner.get();
    }
    return *threadLoop;
}

void RunLoop::markCurrentThreadAsMain() {
    RunLoop& loop = current();
    std::lock_guard<std::mutex> lock(registryMutex);
    if (!mainLoop) {
        mainLoop = &loop;
        mainThreadId = std::this_thread::get_id();
        (void)threadLoopOwner.release();
    }
}

RunLoop& RunLoop::main() {
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        if (mainLoop) return *mainLoop;
    }
    markCurrentThreadAsMain();
    return *mainLoop;
}

bool RunLoop::isMainThread() {
    std::lock_guard<std::mutex> lock(registryMutex);
    return mainLoop && std::this_thread::get_id() == mainThreadId;
}

void RunLoop::wakeAll() {
    std::lock_guard<std::mutex> lock(registryMutex);
    for (RunLoop* loop : allLoops()) loop->wake();
}

void RunLoop::wake() {
    uint64_t one = 1;
    ssize_t written = write(impl_->wakeFd.get(), &one, sizeof one);
    (void)written;  // a full counter already means "wake up"
}

namespace {

// A call another thread hands to the main loop and waits for. It is answered
// once: when it has run, or when the last copy of its queued function goes
// without running (the queue was closed or discarded), so the caller never
// waits for a loop that will not run it.
class WaitedCall {
public:
    void answer(bool ran) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (answered_) return;
        answered_ = true;
        ran_ = ran;
        signal_.notify_all();
    }
    bool wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        signal_.wait(lock, [this] { return answered_; });
        return ran_;
    }

private:
    std::mutex mutex_;
    std::condition_variable signal_;
    bool answered_ = false;
    bool ran_ = false;
};

class UnansweredWhenDropped {
public:
    explicit UnansweredWhenDropped(std::shared_ptr<WaitedCall> call) : call_(std::move(call)) {}
    ~UnansweredWhenDropped() { call_->answer(false); }
    UnansweredWhenDropped(const UnansweredWhenDropped&) = delete;
    UnansweredWhenDropped& operator=(const UnansweredWhenDropped&) = delete;
    WaitedCall& call() { return *call_; }

private:
    std::shared_ptr<WaitedCall> call_;
};

}  // namespace

bool RunLoop::performOnMain(std::function<void()> fn, bool waitUntilDone) {
    if (isMainThread() && waitUntilDone) {
        fn();
        return true;
    }
    if (!waitUntilDone) return main().postUnlessClosed(std::move(fn));
    auto call = std::make_shared<WaitedCall>();
    auto dropped = std::make_shared<UnansweredWhenDropped>(call);
    // Queued or refused as a whole: the reference to fn is only used while the caller waits.
    bool queued = main().postUnlessClosed([&fn, dropped] {
        fn();
        dropped->call().answer(true);
    });
    dropped.reset();
    return queued && call->wait();
}

void RunLoop::post(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(impl_->postMutex);
        impl_->posted.push_back(std::move(fn));
    }
    wake();
}

bool RunLoop::postUnlessClosed(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(impl_->postMutex);
        if (impl_->closed) return false;
        impl_->posted.push_back(std::move(fn));
    }
    wake();
    return true;
}

void RunLoop::close() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(impl_->postMutex);
        impl_->closed = true;
        dropped.swap(impl_->posted);
    }
}

// ---- slots ----

void RunLoop::addTimer(TimerSlot& slot, TimeInterval deadline) {
    removeTimer(slot);
    slot.deadline = deadline;
    slot.sequence = impl_->nextSequence++;
    slot.queued = true;
    impl_->timers.insert(&slot);
}

void RunLoop::removeTimer(TimerSlot& slot) {
    if (slot.queued) impl_->timers.erase(&slot);
    slot.queued = false;
}

void RunLoop::addDeferred(DeferSlot& slot) {
    if (slot.queued) return;
    slot.queued = true;
    slot.turn = impl_->turn;
    impl_->deferred.push_back(&slot);
}

void RunLoop::removeDeferred(DeferSlot& slot) {
    if (!slot.queued) return;
    slot.queued = false;
    eraseSlot(impl_->deferred, slot);
}

void RunLoop::addInjected(InjectSlot& slot) {
    {
        std::lock_guard<std::mutex> lock(impl_->postMutex);
        if (slot.queued) return;
        slot.queued = true;
        impl_->injected.push_back(&slot);
    }
    wake();
}

void RunLoop::removeInjected(InjectSlot& slot) {
    std::lock_guard<std::mutex> lock(impl_->postMutex);
    if (!slot.queued) return;
    slot.queued = false;
    eraseSlot(impl_->injected, slot);
}

void RunLoop::addWatch(WatchSlot& slot) { impl_->watches.push_back(&slot); }

void RunLoop::removeWatch(WatchSlot& slot) { std::erase(impl_->watches, &slot); }

// ---- turns ----

void RunLoop::run() {
    impl_->stopped = false;
    while (!impl_->stopped) runOnce(std::numeric_limits<TimeInterval>::infinity());
}

void RunLoop::stop() {
    impl_->stopped = true;
    wake();
}

bool RunLoop::runPosted() {
    std::deque<std::function<void()>> posted;
    {
        std::lock_guard<std::mutex> lock(impl_->postMutex);
        posted.swap(impl_->posted);
    }
    for (auto& fn : posted) fn();
    return !posted.empty();
}

// One at a time from the front, so that a call may cancel or destroy any
// other deferred call; those made during this turn wait for the next.
bool RunLoop::runDeferred() {
    bool ran = false;
    while (!impl_->deferred.empty() && impl_->deferred.front()->turn < impl_->turn) {
        DeferSlot* slot = impl_->deferred.front();
        impl_->deferred.pop_front();
        slot->queued = false;
        slot->run();
        ran = true;
    }
    return ran;
}

bool RunLoop::runInjected() {
    size_t waiting;
    {
        std::lock_guard<std::mutex> lock(impl_->postMutex);
        waiting = impl_->injected.size();
    }
    bool ran = false;
    for (; waiting > 0; --waiting) {
        InjectSlot* slot;
        {
            std::lock_guard<std::mutex> lock(impl_->postMutex);
            if (impl_->injected.empty()) break;
            slot = impl_->injected.front();
            impl_->injected.pop_front();
            slot->queued = false;
        }
        slot->run();
        ran = true;
    }
    return ran;
}

// The timers due when the turn began, one at a time, so that a timer may
// cancel or destroy any other; one scheduled during the turn waits for the next.
bool RunLoop::runTimers() {
    TimeInterval now = Clock::shared().now();
    uint64_t madeBefore = impl_->nextSequence;
    bool ran = false;
    while (!impl_->timers.empty()) {
        TimerSlot* slot = *impl_->timers.begin();
        if (slot->deadline > now || slot->sequence >= madeBefore) break;
        impl_->timers.erase(impl_->timers.begin());
        slot->queued = false;
        slot->elapsed();
        ran = true;
    }
    return ran;
}

bool RunLoop::pollDescriptors(TimeInterval wait) {
    std::vector<WatchSlot*> watches;
    std::vector<pollfd> fds;
    fds.push_back({impl_->wakeFd.get(), POLLIN, 0});
    for (WatchSlot* watch : impl_->watches) {
        if (watch->events == 0) continue;
        watches.push_back(watch);
        fds.push_back({watch->fd, watch->events, 0});
    }
    int timeoutMs = std::isinf(wait) ? -1 : int(std::ceil(std::max(wait, 0.0) * 1000.0));
    int ready = poll(fds.data(), fds.size(), timeoutMs);
    if (ready <= 0) return false;
    if (fds[0].revents & POLLIN) {
        uint64_t counter;
        ssize_t got = read(impl_->wakeFd.get(), &counter, sizeof counter);
        (void)got;
    }
    for (size_t i = 0; i < watches.size(); ++i) {
        short revents = fds[i + 1].revents;
        if (revents == 0) continue;
        // A handler may have removed another watch meanwhile.
        if (std::find(impl_->watches.begin(), impl_->watches.end(), watches[i]) == impl_->watches.end()) continue;
        watches[i]->ready(revents);
    }
    return true;
}

bool RunLoop::hasWorkWaiting() {
    if (!impl_->deferred.empty()) return true;
    std::lock_guard<std::mutex> lock(impl_->postMutex);
    return !impl_->posted.empty() || !impl_->injected.empty();
}

bool RunLoop::runOnce(TimeInterval maxWait) {
    ++impl_->turn;
    bool didWork = runPosted();
    didWork = runDeferred() || didWork;
    didWork = runInjected() || didWork;
    // What arrived while the loop was busy goes before the timers that came
    // due meanwhile: a time-out must not fire for an answer already waiting.
    if (!impl_->timers.empty() && (*impl_->timers.begin())->deadline <= Clock::shared().now())
        didWork = pollDescriptors(0) || didWork;
    didWork = runTimers() || didWork;

    TimeInterval wait = maxWait;
    if (didWork || impl_->stopped || hasWorkWaiting()) wait = 0;
    Registration waiting;
    if (!impl_->timers.empty()) {
        Clock& clock = Clock::shared();
        TimeInterval deadline = (*impl_->timers.begin())->deadline;
        wait = std::min(wait, clock.realWaitUntil(deadline));
        if (wait > 0) waiting = clock.waitingUntil(deadline);
    }
    return pollDescriptors(wait) || didWork;
}

bool RunLoop::runUntil(const std::function<bool()>& condition, TimeInterval timeout) {
    SystemClock real;
    TimeInterval limit = real.now() + timeout;
    while (!condition()) {
        TimeInterval left = limit - real.now();
        if (left <= 0) return condition();
        runOnce(std::min(left, 0.05));
    }
    return true;
}

void RunLoop::drain() {
    for (int turns = 0; turns < 10000; ++turns)
        if (!runOnce(0) && !hasWorkWaiting()) return;
}

TimeInterval RunLoop::nextTimerDeadline() const {
    if (impl_->timers.empty()) return std::numeric_limits<TimeInterval>::infinity();
    return (*impl_->timers.begin())->deadline;
}

void RunLoop::discardPending() {
    for (TimerSlot* slot : impl_->timers) slot->queued = false;
    impl_->timers.clear();
    for (DeferSlot* slot : impl_->deferred) slot->queued = false;
    impl_->deferred.clear();
    std::lock_guard<std::mutex> lock(impl_->postMutex);
    impl_->posted.clear();
}

}  // namespace hv
