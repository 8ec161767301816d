#pragma once

#include <time.h>

namespace hv {

// The calling thread's CPU time in seconds: a frame's work on the main
// thread, whatever else the machine runs.
inline double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace hv
