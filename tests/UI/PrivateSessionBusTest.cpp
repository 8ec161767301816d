#include <gtest/gtest.h>

#include <gio/gio.h>
#include <unistd.h>

#include "Platform/UI/DesktopBus.h"
#include "PrivateSessionBus.h"

namespace hv {
namespace {

// The process's shared connection (GLib's own, which ends the process when
// its bus goes away) with a call still on its way as the test's bus ends:
// the call is answered and the connection let go before the bus ends, so
// the process goes on when GLib's context next runs, as a later case's
// window runs it.
TEST(PrivateSessionBusTest, TheBusEndsOnlyOnceTheProcesssSharedConnectionHasLetGo) {
    {
        PrivateSessionBus bus;
        ASSERT_TRUE(bus.isRunning());
        GDBusConnection* shared = DesktopBus::session();
        ASSERT_NE(shared, nullptr);
        g_dbus_connection_call(shared, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "GetId", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                               [](GObject* bus, GAsyncResult* result, void*) {
                                   GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result,
                                                                                   nullptr);
                                   if (reply) g_variant_unref(reply);
                               },
                               nullptr);
        g_object_unref(shared);
    }
    for (int turn = 0; turn < 100; ++turn) {
        g_main_context_iteration(nullptr, FALSE);
        usleep(1000);
    }
}

}  // namespace
}  // namespace hv
