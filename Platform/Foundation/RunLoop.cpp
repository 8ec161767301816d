#include "RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace hv {

// A timer or delayed call. Ordered by deadline, then by scheduling order.
struct RunLoop::Scheduled {
    TimeInterval deadline = 0;
    uint64_t sequence = 0;
    TimeInterval interval = 0;
    bool repeats = false;
    bool valid = true;
    bool queued = false;
    // Delayed calls only.
    const void* target = nullptr;
    std::string name;
    Value argument;
    std::function<void()> call;
    // Timers only.
    std::function<void(Timer&)> timerCall;
    Timer* timer = nullptr;
};

struct RunLoop::WatchState {
    int fd = -1;
    short events = 0;
    bool valid = true;
    std::function<void(short)> handler;
};

namespace {

struct EarlierFirst {
    bool operator()(const std::shared_ptr<RunLoop::Scheduled>& a, const std::shared_ptr<RunLoop::Scheduled>& b) const {
        if (a->deadline != b->deadline) return a->deadline < b->deadline;
        return a->sequence < b->sequence;
    }
};

std::mutex registryMutex;
std::set<RunLoop*>& allLoops() {
    static std::set<RunLoop*> loops;
    return loops;
}
RunLoop* mainLoop = nullptr;
std::thread::id mainThreadId;
// The calling thread's loop; owned by the thread, except the main loop, which
// lives to the end of the process so that nothing torn down at exit finds it gone.
thread_local RunLoop* threadLoop = nullptr;
thread_local std::unique_ptr<RunLoop> threadLoopOwner;

}  // namespace

struct RunLoop::Impl {
    int wakeFd = -1;
    bool stopped = false;
    uint64_t nextSequence = 0;
    std::set<std::shared_ptr<Scheduled>, EarlierFirst> scheduled;
    std::vector<std::shared_ptr<WatchState>> watches;
    std::mutex postMutex;
    std::deque<std::function<void()>> posted;
};

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {
    impl_->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::lock_guard<std::mutex> lock(registryMutex);
    allLoops().insert(this);
}

RunLoop::~RunLoop() {
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        allLoops().erase(this);
        if (mainLoop == this) mainLoop = nullptr;
    }
    if (impl_->wakeFd >= 0) close(impl_->wakeFd);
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
    ssize_t written = write(impl_->wakeFd, &one, sizeof one);
    (void)written;  // a full counter already means "wake up"
}

void RunLoop::performOnMain(std::function<void()> fn, bool waitUntilDone) {
    if (isMainThread()) {
        if (waitUntilDone) {
            fn();
        } else {
            main().post(std::move(fn));
        }
        return;
    }
    if (!waitUntilDone) {
        main().post(std::move(fn));
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    main().post([&] {
        fn();
        std::lock_guard<std::mutex> lock(doneMutex);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock<std::mutex> lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

void RunLoop::post(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(impl_->postMutex);
        impl_->posted.push_back(std::move(fn));
    }
    wake();
}

void RunLoop::schedule(const std::shared_ptr<Scheduled>& entry) {
    entry->sequence = impl_->nextSequence++;
    entry->queued = true;
    impl_->scheduled.insert(entry);
}

void RunLoop::unschedule(const std::shared_ptr<Scheduled>& entry) {
    if (entry->queued) impl_->scheduled.erase(entry);
    entry->queued = false;
}

void RunLoop::performAfterDelay(const void* target, std::string_view name, const Value& argument, TimeInterval delay,
                                std::function<void()> fn) {
    auto entry = std::make_shared<Scheduled>();
    entry->deadline = Clock::shared().now() + std::max(delay, 0.0);
    entry->target = target;
    entry->name = std::string(name);
    entry->argument = argument;
    entry->call = std::move(fn);
    schedule(entry);
}

namespace {

template <class Matches>
void cancelMatching(std::set<std::shared_ptr<RunLoop::Scheduled>, EarlierFirst>& scheduled, Matches matches) {
    for (auto it = scheduled.begin(); it != scheduled.end();) {
        if ((*it)->call && matches(**it)) {
            (*it)->valid = false;
            (*it)->queued = false;
            it = scheduled.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

void RunLoop::cancelPerforms(const void* target) {
    cancelMatching(impl_->scheduled, [&](const Scheduled& entry) { return entry.target == target; });
}

void RunLoop::cancelPerforms(const void* target, std::string_view name) {
    cancelMatching(impl_->scheduled,
                   [&](const Scheduled& entry) { return entry.target == target && entry.name == name; });
}

void RunLoop::cancelPerforms(const void* target, std::string_view name, const Value& argument) {
    cancelMatching(impl_->scheduled, [&](const Scheduled& entry) {
        return entry.target == target && entry.name == name && entry.argument.isEqual(argument);
    });
}

bool RunLoop::hasPerform(const void* target, std::string_view name) const {
    for (const auto& entry : impl_->scheduled)
        if (entry->call && entry->target == target && entry->name == name) return true;
    return false;
}

void RunLoop::run() {
    impl_->stopped = false;
    while (!impl_->stopped) runOnce(std::numeric_limits<TimeInterval>::infinity());
}

void RunLoop::stop() {
    impl_->stopped = true;
    wake();
}

void RunLoop::runOnce(TimeInterval maxWait) {
    // Functions posted before this turn.
    std::deque<std::function<void()>> posted;
    {
        std::lock_guard<std::mutex> lock(impl_->postMutex);
        posted.swap(impl_->posted);
    }
    bool didWork = !posted.empty();
    for (auto& fn : posted) fn();

    // Timers and delayed calls due at the start of the turn.
    TimeInterval now = Clock::shared().now();
    std::vector<std::shared_ptr<Scheduled>> due;
    for (auto it = impl_->scheduled.begin(); it != impl_->scheduled.end() && (*it)->deadline <= now;) {
        due.push_back(*it);
        (*it)->queued = false;
        it = impl_->scheduled.erase(it);
    }
    didWork = didWork || !due.empty();
    for (const auto& entry : due) {
        if (!entry->valid) continue;
        if (entry->call) {
            entry->valid = false;
            entry->call();
            continue;
        }
        if (entry->repeats) {
            // Rescheduled before the call, so the callback may move or stop it.
            entry->deadline += entry->interval * std::max(1.0, std::floor((now - entry->deadline) / entry->interval) + 1);
            schedule(entry);
        } else {
            entry->valid = false;
        }
        if (entry->timer) entry->timerCall(*entry->timer);
    }

    // Descriptors.
    TimeInterval wait = maxWait;
    {
        std::lock_guard<std::mutex> lock(impl_->postMutex);
        if (!impl_->posted.empty()) wait = 0;
    }
    if (didWork) wait = 0;
    if (!impl_->scheduled.empty())
        wait = std::min(wait, Clock::shared().realWaitUntil((*impl_->scheduled.begin())->deadline));
    if (impl_->stopped) wait = 0;

    std::vector<std::shared_ptr<WatchState>> watches;
    std::vector<pollfd> fds;
    fds.push_back({impl_->wakeFd, POLLIN, 0});
    for (const auto& watch : impl_->watches) {
        if (!watch->valid || watch->events == 0) continue;
        watches.push_back(watch);
        fds.push_back({watch->fd, watch->events, 0});
    }
    int timeoutMs = std::isinf(wait) ? -1 : int(std::ceil(std::max(wait, 0.0) * 1000.0));
    int ready = poll(fds.data(), fds.size(), timeoutMs);
    if (ready <= 0) return;
    if (fds[0].revents & POLLIN) {
        uint64_t counter;
        ssize_t got = read(impl_->wakeFd, &counter, sizeof counter);
        (void)got;
    }
    for (size_t i = 0; i < watches.size(); ++i) {
        short revents = fds[i + 1].revents;
        if (revents != 0 && watches[i]->valid) watches[i]->handler(revents);
    }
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
    for (int turns = 0; turns < 10000; ++turns) {
        bool pending;
        {
            std::lock_guard<std::mutex> lock(impl_->postMutex);
            pending = !impl_->posted.empty();
        }
        TimeInterval now = Clock::shared().now();
        if (!impl_->scheduled.empty() && (*impl_->scheduled.begin())->deadline <= now) pending = true;
        runOnce(0);
        if (!pending) return;
    }
}

void RunLoop::discardPending() {
    for (const auto& entry : impl_->scheduled) {
        entry->valid = false;
        entry->queued = false;
    }
    impl_->scheduled.clear();
    std::lock_guard<std::mutex> lock(impl_->postMutex);
    impl_->posted.clear();
}

void RunLoop::addWatch(const std::shared_ptr<WatchState>& watch) { impl_->watches.push_back(watch); }

void RunLoop::removeWatch(const std::shared_ptr<WatchState>& watch) {
    watch->valid = false;
    auto& list = impl_->watches;
    list.erase(std::remove(list.begin(), list.end(), watch), list.end());
}

// ---- Timer ----

Timer::Timer(TimeInterval interval, bool repeats, std::function<void(Timer&)> fn, RunLoop& loop)
    : entry_(std::make_shared<RunLoop::Scheduled>()), loop_(&loop) {
    entry_->interval = std::max(interval, 0.0001);
    entry_->repeats = repeats;
    entry_->deadline = Clock::shared().now() + std::max(interval, 0.0);
    entry_->timerCall = std::move(fn);
    entry_->timer = this;
    loop_->schedule(entry_);
}

Timer::~Timer() { invalidate(); }

void Timer::invalidate() {
    if (!entry_->valid) return;
    entry_->valid = false;
    loop_->unschedule(entry_);
}

bool Timer::isValid() const { return entry_->valid; }
TimeInterval Timer::interval() const { return entry_->interval; }
TimeInterval Timer::fireDate() const { return entry_->deadline; }

void Timer::setFireDate(TimeInterval date) {
    if (!entry_->valid) return;
    loop_->unschedule(entry_);
    entry_->deadline = date;
    loop_->schedule(entry_);
}

void Timer::fire() {
    if (!entry_->valid) return;
    auto keep = entry_;
    if (!entry_->repeats) invalidate();
    keep->timerCall(*this);
}

// ---- FdWatch ----

FdWatch::FdWatch(int fd, short events, std::function<void(short)> handler, RunLoop& loop)
    : state_(std::make_shared<RunLoop::WatchState>()), loop_(&loop) {
    state_->fd = fd;
    state_->events = events;
    state_->handler = std::move(handler);
    loop_->addWatch(state_);
}

FdWatch::~FdWatch() { loop_->removeWatch(state_); }

int FdWatch::fd() const { return state_->fd; }
void FdWatch::setEvents(short events) { state_->events = events; }
short FdWatch::events() const { return state_->events; }

}  // namespace hv
