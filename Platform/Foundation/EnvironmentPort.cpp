/*
 * Reads a port from the environment and falls back when the variable is unset or out of range.
 */
#include "Platform/Foundation/EnvironmentPort.h"

#include <cstdlib>

#include "Platform/Foundation/Log.h"

namespace hv {

uint16_t EnvironmentPort::read(const char* variable, uint16_t fallback) {
    const char* text = std::getenv(variable);
    if (!text) return fallback;
    // Text that starts with no number gives 0, which the range check turns into the fallback.
    long port = std::strtol(text, nullptr, 10);
    if (port > 0 && port <= 65535) return uint16_t(port);
    HVLog("%s '%s' is no port; using %u", variable, text, unsigned(fallback));
    return fallback;
}

}  // namespace hv
