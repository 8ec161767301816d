#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/UI/XvfbDisplay.h"

namespace hv {

// GTK opens its display once per process: the benchmarks that show the
// program's window in-process all show it on one, the display the
// environment names, else a virtual X server of their own that ends with
// the process. Its name; empty when none could be had.
inline const std::string& windowBenchDisplay() {
    static const std::string name = [] {
        const char* given = std::getenv("DISPLAY");
        if (given && *given) return std::string(given);
        static XvfbDisplay xvfb;
        return xvfb.name();
    }();
    return name;
}

}  // namespace hv
