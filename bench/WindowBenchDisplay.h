#pragma once

#include <cstdlib>
#include <string>

#include "tests/UI/XvfbDisplay.h"

namespace hv {

// The display the environment named as the benchmarks started, before any
// of them pointed DISPLAY at one of its own.
inline const std::string displayNamedAtStart = [] {
    const char* given = std::getenv("DISPLAY");
    return std::string(given ? given : "");
}();

// GTK opens its display once per process: the benchmarks that show the
// program's window in-process all show it on one, the display the
// environment named, else a virtual X server of their own that ends with
// the process, large enough for the 1024 x 768 window at GDK's scale of 2.
// Its name; empty when none could be had.
inline const std::string& windowBenchDisplay() {
    static const std::string name = [] {
        if (!displayNamedAtStart.empty()) return displayNamedAtStart;
        static XvfbDisplay xvfb("2560x1600x24");
        return xvfb.name();
    }();
    return name;
}

}  // namespace hv
