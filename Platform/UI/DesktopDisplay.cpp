/*
 * Reads the environment afresh on each call; only the exact value 1 asks for headless, and an
 * empty display variable counts as unset.
 */
#include "DesktopDisplay.h"

#include <cstdlib>
#include <cstring>

namespace hv {

bool DesktopDisplay::headlessAsked() {
    const char* headless = std::getenv("HOVRA_HEADLESS");
    return headless && std::strcmp(headless, "1") == 0;
}

bool DesktopDisplay::named() {
    if (headlessAsked()) return false;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

}  // namespace hv
