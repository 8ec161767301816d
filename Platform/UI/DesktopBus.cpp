#include "DesktopBus.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Foundation/Log.h"

namespace hv {

namespace {

bool desktopBusFileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

bool desktopBusNamed(const char* variable) {
    const char* address = std::getenv(variable);
    return address && *address;
}

GDBusConnection* desktopBusConnection(GBusType type, const char* name) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(type, nullptr, &error);
    if (!bus) {
        HVLog("No %s bus: %s", name, error ? error->message : "unknown");
        g_clear_error(&error);
    }
    return bus;
}

}  // namespace

GDBusConnection* DesktopBus::session() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    bool known = desktopBusNamed("DBUS_SESSION_BUS_ADDRESS") || (runtime && desktopBusFileExists(std::string(runtime) + "/bus"));
    return known ? desktopBusConnection(G_BUS_TYPE_SESSION, "session") : nullptr;
}

GDBusConnection* DesktopBus::system() {
    bool known = desktopBusNamed("DBUS_SYSTEM_BUS_ADDRESS") || desktopBusFileExists("/run/dbus/system_bus_socket");
    return known ? desktopBusConnection(G_BUS_TYPE_SYSTEM, "system") : nullptr;
}

}  // namespace hv
