#include "Platform/Foundation/BackgroundExecution.h"

#include <map>
#include <mutex>
#include <vector>

#include "Platform/Foundation/RunLoop.h"

namespace hv {

namespace {

struct ExecutionState {
    std::mutex mutex;
    std::map<BackgroundExecution::TaskIdentifier, std::function<void()>> tasks;
    BackgroundExecution::TaskIdentifier lastTask = BackgroundExecution::InvalidTask;
    bool receivingRemoteControlEvents = false;
};

ExecutionState& execution() {
    static ExecutionState shared;
    return shared;
}

// The handler of a task that is still running, taken out of the lock.
std::function<void()> expiryHandlerOf(BackgroundExecution::TaskIdentifier task) {
    std::lock_guard lock(execution().mutex);
    auto found = execution().tasks.find(task);
    return found == execution().tasks.end() ? nullptr : found->second;
}

}  // namespace

BackgroundExecution::TaskIdentifier BackgroundExecution::beginTask(std::function<void()> expiryHandler) {
    std::lock_guard lock(execution().mutex);
    TaskIdentifier task = ++execution().lastTask;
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
    RunLoop::main().post([running] {
        for (TaskIdentifier task : running) {
            if (auto handler = expiryHandlerOf(task)) handler();
        }
    });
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
