/*
 * Reads a number of seconds from the environment, treating an empty variable like an unset one.
 */
#include "Platform/Foundation/EnvironmentTime.h"

#include <cstdlib>

#include "Platform/Foundation/Log.h"

namespace hv {

TimeInterval EnvironmentTime::read(const char* variable, TimeInterval fallback) {
    const char* given = std::getenv(variable);
    if (!given || !*given) return fallback;
    char* end = nullptr;
    TimeInterval seconds = std::strtod(given, &end);
    // Negating the comparison also refuses NaN, which strtod reads from "nan"; "1.5s" fails
    // because the end stops at the s.
    if (*end != '\0' || !(seconds >= 0) || seconds > 1e9) {
        HVLog("%s '%s' is no number of seconds; %g s are used", variable, given, fallback);
        return fallback;
    }
    return seconds;
}

}  // namespace hv
