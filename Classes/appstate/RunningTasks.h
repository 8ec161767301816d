#pragma once

#include <cstddef>

namespace hv {

// Work under way (a list loading, a stream playing) keeps the application
// alive while it goes to sleep; when the last task ends the application
// suspends. The tasks are not owned; each is entered once, and only while
// the application is not going to sleep. Main thread only.
class RunningTasks {
public:
    static void add(const void* task);
    static void remove(const void* task);
    static size_t count();
    // Forgets the tasks without suspending: the application is going to
    // sleep anyway, or a test starts afresh.
    static void cancelAll();
    // Asleep, or going to sleep when the running tasks end.
    static bool shouldBeSleeping();
};

}  // namespace hv
