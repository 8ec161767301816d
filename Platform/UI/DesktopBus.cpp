/*
 * Connects to the session bus synchronously, only where one is known, and turns a failure into a
 * log line and a null result.
 */
#include "DesktopBus.h"

#include <gio/gio.h>

#include "Platform/Foundation/Log.h"
#include "Platform/Net/DesktopBusAddress.h"

namespace hv {

GDBusConnection* DesktopBus::session() {
    if (!DesktopBusAddress::sessionIsKnown()) return nullptr;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        HVLog("No session bus: %s", error ? error->message : "unknown");
        g_clear_error(&error);
    }
    return bus;
}

}  // namespace hv
