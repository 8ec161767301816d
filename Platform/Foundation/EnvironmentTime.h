#pragma once

#include "Platform/Foundation/Clock.h"

namespace hv {

// A time that an environment variable sets in seconds, as the tests and
// the demo shorten the program's waits.
class EnvironmentTime {
public:
    // The variable's seconds (a number from 0 up), else the fallback; a
    // variable that names no such number is said in the log.
    static TimeInterval read(const char* variable, TimeInterval fallback);
};

}  // namespace hv
