/*
 * Keeps one process-wide record of the running tasks, the background deadline and the
 * remote-control switch, behind one mutex. Entering the background sets the deadline and schedules
 * a timer; when that fires, or expire() is called directly, the identifiers of the running tasks
 * are posted to the main run loop, which looks up each handler and calls it with the mutex free.
 * Returning to the foreground cancels the timer.
 */
#include "Platform/Foundation/BackgroundExecution.h"

#include <map>
#include <mutex>
#include <vector>

#include "Platform/Foundation/EnvironmentTime.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

namespace {

struct ExecutionState {
    std::mutex mutex;
    std::map<BackgroundExecution::TaskIdentifier, std::function<void()>> tasks;
    BackgroundExecution::TaskIdentifier lastTask = BackgroundExecution::InvalidTask;
    bool receivingRemoteControlEvents = false;
    bool inBackground = false;
    TimeInterval backgroundDeadline = 0;
};

constexpr TimeInterval kDefaultBackgroundTime = 600;

ExecutionState& execution() {
    static ExecutionState shared;
    return shared;
}

// The handler of a task that is still running, taken out of the lock.
std::function<void()> expiryHandlerOf(BackgroundExecution::TaskIdentifier task) {
    // The handler is copied so that it runs unlocked: it may call endTask, which takes this same
    // non-recursive mutex. An ended task gives an empty function, which the caller skips.
    std::lock_guard lock(execution().mutex);
    auto found = execution().tasks.find(task);
    return found == execution().tasks.end() ? nullptr : found->second;
}

// It lives as long as the process: the main loop it waits on goes at the
// main thread's exit, before any static object would.
TimerEvent& backgroundTimeout() {
    static TimerEvent* timeout = new TimerEvent([] { BackgroundExecution::expire(); }, RunLoop::main());
    return *timeout;
}

}  // namespace

BackgroundExecution::TaskIdentifier BackgroundExecution::beginTask(std::function<void()> expiryHandler) {
    std::lock_guard lock(execution().mutex);
    TaskIdentifier task = ++execution().lastTask;
    // Identifiers count up from 1. After 4294967295 the counter wraps to 0, which is InvalidTask,
    // so one more step is taken.
    if (task == InvalidTask) task = ++execution().lastTask;
    execution().tasks[task] = std::move(expiryHandler);
    return task;
}

void BackgroundExecution::endTask(TaskIdentifier task) {
    std::lock_guard lock(execution().mutex);
    execution().tasks.erase(task);
}

size_t BackgroundExecution::runningTaskCount() {
    std::lock_guard lock(execution().mutex);
    return execution().tasks.size();
}

void BackgroundExecution::expire() {
    std::vector<TaskIdentifier> running;
    {
        std::lock_guard lock(execution().mutex);
        for (const auto& task : execution().tasks) running.push_back(task.first);
    }
    // Only identifiers are captured, so a task ended in the meantime, even by an earlier handler
    // in this loop, is not called. Calling a handler does not remove its task; only endTask does.
    RunLoop::main().post([running] {
        for (TaskIdentifier task : running) {
            if (auto handler = expiryHandlerOf(task)) handler();
        }
    });
}

void BackgroundExecution::enterBackground() {
    TimeInterval limit = backgroundTimeLimit();
    {
        std::lock_guard lock(execution().mutex);
        execution().inBackground = true;
        execution().backgroundDeadline = Clock::shared().now() + limit;
    }
    backgroundTimeout().schedule(limit);
}

void BackgroundExecution::enterForeground() {
    backgroundTimeout().cancel();
    std::lock_guard lock(execution().mutex);
    // The old deadline may stay: it is not read while this flag is false, and the next entry
    // overwrites it.
    execution().inBackground = false;
}

bool BackgroundExecution::isInBackground() {
    std::lock_guard lock(execution().mutex);
    return execution().inBackground;
}

TimeInterval BackgroundExecution::backgroundTimeRemaining() {
    std::lock_guard lock(execution().mutex);
    if (!execution().inBackground) return kUnlimitedTime;
    TimeInterval left = execution().backgroundDeadline - Clock::shared().now();
    // With a limit of 600 s and 45 s gone this gives 555; past the deadline it gives 0, not a
    // negative time.
    return left > 0 ? left : 0;
}

TimeInterval BackgroundExecution::backgroundTimeLimit() {
    return EnvironmentTime::read("HOVRA_BACKGROUND_TIME", kDefaultBackgroundTime);
}

void BackgroundExecution::beginReceivingRemoteControlEvents() {
    std::lock_guard lock(execution().mutex);
    execution().receivingRemoteControlEvents = true;
}

void BackgroundExecution::endReceivingRemoteControlEvents() {
    std::lock_guard lock(execution().mutex);
    execution().receivingRemoteControlEvents = false;
}

bool BackgroundExecution::isReceivingRemoteControlEvents() {
    std::lock_guard lock(execution().mutex);
    return execution().receivingRemoteControlEvents;
}

}  // namespace hv
