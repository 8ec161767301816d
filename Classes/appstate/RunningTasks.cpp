/*
 * Keeps a process-wide list of task pointers and has the application delegate keep the application
 * alive while tasks run. add turns the keepalive on, and the remove that empties the list either
 * suspends the application or turns the keepalive off. The pointers are compared but never
 * dereferenced.
 */
#include "RunningTasks.h"

#include <algorithm>
#include <vector>

#include "AppDelegate.h"

namespace hv {

namespace {

std::vector<const void*>& tasks() {
    static auto* running = new std::vector<const void*>;
    return *running;
}

}  // namespace

void RunningTasks::add(const void* task) {
    auto& running = tasks();
    if (std::find(running.begin(), running.end(), task) != running.end()) return;
    auto delegate = AppDelegate::appDelegate();
    if (delegate->shouldBeSleeping()) return;
    running.push_back(task);
    delegate->toggleKeepalive(true);
}

void RunningTasks::remove(const void* task) {
    auto& running = tasks();
    // Without this, a remove that comes after cancelAll would reach the delegate although no
    // listed task had ended.
    if (running.empty()) return;
    running.erase(std::remove(running.begin(), running.end(), task), running.end());
    if (!running.empty()) return;
    auto delegate = AppDelegate::appDelegate();
    if (delegate->sleepState() == 1) {
        delegate->suspendApp(false);
    } else {
        delegate->toggleKeepalive(false);
    }
}

size_t RunningTasks::count() { return tasks().size(); }

void RunningTasks::cancelAll() { tasks().clear(); }

bool RunningTasks::shouldBeSleeping() { return AppDelegate::appDelegate()->shouldBeSleeping(); }

}  // namespace hv
