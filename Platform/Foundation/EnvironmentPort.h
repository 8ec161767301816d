#pragma once

#include <cstdint>

namespace hv {

// A port that an environment variable names, as the tests and the demo name
// their own fakes' in place of the servers' default ports.
class EnvironmentPort {
public:
    // The variable's port (1 to 65535), else the fallback; a variable that
    // names no port is said in the log.
    static uint16_t read(const char* variable, uint16_t fallback);
};

}  // namespace hv
