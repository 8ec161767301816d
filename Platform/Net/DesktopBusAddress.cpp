#include "DesktopBusAddress.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace hv {

namespace {

bool busFileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

bool busNamed(const char* variable) {
    const char* address = std::getenv(variable);
    return address && *address;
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
