#include "DesktopBusAddress.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace hv {

namespace {

bool busFileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

// A bus the variable names: one at a socket path only where the socket is
// there (a path with escapes in it is taken as it is).
bool busNamed(const char* variable) {
    const char* address = std::getenv(variable);
    if (!address || !*address) return false;
    std::string_view named(address);
    constexpr std::string_view kPath = "unix:path=";
    if (named.substr(0, kPath.size()) != kPath) return true;
    std::string path(named.substr(kPath.size(), named.find_first_of(",;") - kPath.size()));
    return path.find('%') != std::string::npos || busFileExists(path);
}

}  // namespace

bool DesktopBusAddress::sessionIsKnown() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return busNamed("DBUS_SESSION_BUS_ADDRESS") || (runtime && busFileExists(std::string(runtime) + "/bus"));
}

bool DesktopBusAddress::systemIsKnown() {
    return busNamed("DBUS_SYSTEM_BUS_ADDRESS") || busFileExists("/run/dbus/system_bus_socket");
}

}  // namespace hv
