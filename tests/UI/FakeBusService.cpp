/*
 * Serves a fake D-Bus object over a connection opened for it alone, so the bus sees the service
 * and the process's shared connection as two peers. The constructor connects, registers the object
 * and then asks for the name; a failed connection leaves bus_ null, which the destructor and
 * emit() check first. Incoming calls reach called(), which passes them to the handler and sends
 * back its answer.
 */
#include "FakeBusService.h"

#include <gio/gio.h>

namespace hv {

FakeBusService::FakeBusService(const std::string& busAddress, const std::string& name, const std::string& path,
                               const char* interfaceXml, MethodHandler handler)
    : handler_(std::move(handler)) {
    GError* error = nullptr;
    bus_ = g_dbus_connection_new_for_address_sync(
        busAddress.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_clear_error(&error);
    if (!bus_) return;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(interfaceXml, nullptr);
    static const GDBusInterfaceVTable vtable = {reinterpret_cast<GDBusInterfaceMethodCallFunc>(&called), nullptr,
                                                nullptr, {}};
    // Registered before the name is requested, so a client that sees the name owned finds the
    // object there too. The callback gets this pointer as its data.
    registration_ = g_dbus_connection_register_object(bus_, path.c_str(), node->interfaces[0], &vtable, this, nullptr,
                                                      nullptr);
    g_dbus_node_info_unref(node);
    owned_ = requestName(name);
}

FakeBusService::~FakeBusService() {
    if (!bus_) return;
    if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
    // The bus releases the name when its owner disconnects, so no separate release is needed.
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
}

bool FakeBusService::requestName(const std::string& name) {
    // 4: do not queue; 1 in the answer: we are the primary owner.
    GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply) return false;
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    // With queueing off, a name another connection owns is answered with 3, which gives false here
    // and in isServing().
    return result == 1;
}

bool roundTrip(GDBusConnection* bus) {
    if (!bus) return false;
    // The bus handles one connection's messages in order, so an answer to GetId means the earlier
    // ones were handled.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetId", nullptr, G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

bool FakeBusService::emit(const std::string& path, const std::string& interface, const std::string& signal,
                          GVariant* parameters) {
    if (!bus_) return false;
    bool sent = g_dbus_connection_emit_signal(bus_, nullptr, path.c_str(), interface.c_str(), signal.c_str(),
                                              parameters, nullptr);
    // Emitting only queues the message; the flush blocks until it has been written out.
    return sent && g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
}

void FakeBusService::called(GDBusConnection*, const char*, const char*, const char*, const char* method,
                            void* parameters, void* invocation, void* data) {
    auto* self = static_cast<FakeBusService*>(data);
    GVariant* reply = self->handler_(method, static_cast<GVariant*>(parameters));
    // Consumes a floating reply and the invocation; a null reply goes out as an empty tuple.
    g_dbus_method_invocation_return_value(static_cast<GDBusMethodInvocation*>(invocation), reply);
}

}  // namespace hv
