#include "FakeScreenSaver.h"

#include <gio/gio.h>

#include <algorithm>

namespace hv {

namespace {

constexpr const char* kFakeScreenSaverInterface =
    "<node><interface name='org.freedesktop.ScreenSaver'>"
    "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='UnInhibit'><arg type='u' direction='in'/></method>"
    "</interface></node>";

}  // namespace

FakeScreenSaver::FakeScreenSaver(const std::string& busAddress) {
    GError* error = nullptr;
    bus_ = g_dbus_connection_new_for_address_sync(
        busAddress.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_clear_error(&error);
    if (!bus_) return;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kFakeScreenSaverInterface, nullptr);
    static const GDBusInterfaceVTable vtable = {reinterpret_cast<GDBusInterfaceMethodCallFunc>(&called), nullptr,
                                                nullptr, {}};
    registration_ = g_dbus_connection_register_object(bus_, "/org/freedesktop/ScreenSaver", node->interfaces[0],
                                                      &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.ScreenSaver", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, nullptr);
    if (!reply) return;
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    owned_ = result == 1;
}

FakeScreenSaver::~FakeScreenSaver() {
    if (!bus_) return;
    if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
}

void FakeScreenSaver::called(GDBusConnection*, const char*, const char*, const char*, const char* method,
                             void* parameters, void* invocation, void* data) {
    auto* self = static_cast<FakeScreenSaver*>(data);
    auto* call = static_cast<GDBusMethodInvocation*>(invocation);
    auto* arguments = static_cast<GVariant*>(parameters);
    if (g_strcmp0(method, "Inhibit") == 0) {
        const char* application = nullptr;
        const char* reason = nullptr;
        g_variant_get(arguments, "(&s&s)", &application, &reason);
        self->calls_.push_back(std::string("Inhibit ") + application);
        uint32_t cookie = self->nextCookie_++;
        self->active_.push_back(cookie);
        g_dbus_method_invocation_return_value(call, g_variant_new("(u)", cookie));
        return;
    }
    guint32 cookie = 0;
    g_variant_get(arguments, "(u)", &cookie);
    self->calls_.push_back("UnInhibit " + std::to_string(cookie));
    self->active_.erase(std::remove(self->active_.begin(), self->active_.end(), cookie), self->active_.end());
    g_dbus_method_invocation_return_value(call, nullptr);
}

}  // namespace hv
