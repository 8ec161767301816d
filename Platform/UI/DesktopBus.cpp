#include "DesktopBus.h"

#include <gio/gio.h>

#include "Platform/Foundation/Log.h"
#include "Platform/Net/DesktopBusAddress.h"

namespace hv {

namespace {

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
    return DesktopBusAddress::sessionIsKnown() ? desktopBusConnection(G_BUS_TYPE_SESSION, "session") : nullptr;
}

GDBusConnection* DesktopBus::system() {
    return DesktopBusAddress::systemIsKnown() ? desktopBusConnection(G_BUS_TYPE_SYSTEM, "system") : nullptr;
}

}  // namespace hv
