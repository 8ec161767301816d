#include "RunningTasks.h"

#include "HovraAppAppDelegate.h"

namespace hv {

void RunningTasks::add(const void* task) { HovraAppAppDelegate::addRunningTask(task); }

void RunningTasks::remove(const void* task) { HovraAppAppDelegate::removeRunningTask(task); }

size_t RunningTasks::count() { return HovraAppAppDelegate::runningTaskCount(); }

bool RunningTasks::shouldBeSleeping() { return HovraAppAppDelegate::appDelegate()->shouldBeSleeping(); }

}  // namespace hv
