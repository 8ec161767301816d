/*
 * Keeps a private system bus connection going through GLib's asynchronous calls. connect starts an
 * attempt, made passes its result to connected or failed, and the end of a connection leads
 * through closed to lose; failed and lose both set the retry timer, which runs connect again.
 * Callbacks carry the link's number instead of its address, so one that comes after the link's
 * destruction finds no link and leaves its members alone.
 */
#include "SystemBusLink.h"

#include <gio/gio.h>

#include <unordered_map>

#include "Platform/Foundation/Log.h"
#include "Platform/Net/DesktopBusAddress.h"

namespace hv {

namespace {

constexpr int kAnswerTimeoutMs = 5000;

std::unordered_map<unsigned, SystemBusLink*>& livingLinks() {
    static std::unordered_map<unsigned, SystemBusLink*> links;
    return links;
}

// Numbers count up from 1 and are not handed out again when a link goes, so a late callback cannot
// be taken for a newer link's.
unsigned newLinkNumber() {
    static unsigned last = 0;
    return ++last;
}

}  // namespace

SystemBusLink::SystemBusLink(GMainContext* context, Connected connected, Lost lost)
    : number_(newLinkNumber()),
      context_(g_main_context_ref(context ? context : g_main_context_default())),
      connected_(std::move(connected)),
      lost_(std::move(lost)),
      retry_([this] { connect(); }) {
    livingLinks()[number_] = this;
    if (DesktopBusAddress::systemIsKnown()) connect();
}

SystemBusLink::~SystemBusLink() {
    // Taken off the list first: the cancelled attempt still calls made later, which must find no
    // link.
    livingLinks().erase(number_);
    if (making_) {
        g_cancellable_cancel(making_);
        g_object_unref(making_);
    }
    if (connection_) {
        g_signal_handlers_disconnect_by_data(connection_, GUINT_TO_POINTER(number_));
        // Closed now, whatever still holds it (a call on its way): the bus
        // sees this program leave at once.
        g_dbus_connection_close(connection_, nullptr, nullptr, nullptr);
        g_object_unref(connection_);
    }
    g_main_context_unref(context_);
}

SystemBusLink* SystemBusLink::alive(void* number) {
    auto found = livingLinks().find(GPOINTER_TO_UINT(number));
    return found == livingLinks().end() ? nullptr : found->second;
}

// The answer comes on the link's context, the thread's default as it is asked.
void SystemBusLink::connect() {
    // One attempt or one connection at a time, so a retry that fires needlessly does nothing.
    if (making_ || connection_) return;
    // The bus restarting without a socket manager: its socket comes back with it.
    if (!DesktopBusAddress::systemIsKnown()) return retry_.schedule(kRetryInterval);
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (!address) {
        failed(error);
        g_clear_error(&error);
        return;
    }
    making_ = g_cancellable_new();
    g_main_context_push_thread_default(context_);
    g_dbus_connection_new_for_address(address,
                                      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                      nullptr, making_, made, GUINT_TO_POINTER(number_));
    g_main_context_pop_thread_default(context_);
    g_free(address);
}

void SystemBusLink::made(GObject*, GAsyncResult* result, void* number) {
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &error);
    SystemBusLink* link = alive(number);
    if (link) {
        // Cleared before either outcome is handled, because connect refuses to start while making_
        // is set.
        g_clear_object(&link->making_);
        connection ? link->connected(connection) : link->failed(error);
    } else if (connection) {
        // The link went while the connection was being made: nobody else owns it, so it is closed
        // and released here.
        g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
        g_object_unref(connection);
    }
    g_clear_error(&error);
}

void SystemBusLink::connected(GDBusConnection* connection) {
    // Takes over the reference that made received; lose or the destructor releases it.
    connection_ = connection;
    g_signal_connect(connection_, "closed", G_CALLBACK(closed), GUINT_TO_POINTER(number_));
    if (lostBefore_) HVLog("The system bus is back.");
    failureSaid_ = false;
    g_main_context_push_thread_default(context_);
    connected_(connection_);
    g_main_context_pop_thread_default(context_);
}

void SystemBusLink::failed(const GError* error) {
    if (!failureSaid_) HVLog("No system bus: %s", error ? error->message : "unknown");
    failureSaid_ = true;
    retry_.schedule(kRetryInterval);
}

void SystemBusLink::closed(GDBusConnection*, int, GError*, void* number) {
    if (SystemBusLink* link = alive(number)) link->lose();
}

void SystemBusLink::lose() {
    HVLog("The system bus went away: trying it again every %g s.", kRetryInterval);
    g_signal_handlers_disconnect_by_data(connection_, GUINT_TO_POINTER(number_));
    // The connection is cleared before the owner is told and the retry is set: connection() then
    // gives nullptr inside lost_, and connect is not stopped by the old one.
    g_clear_object(&connection_);
    // Those still waiting are dropped uncalled, as their answers belong to the connection that
    // ended.
    handled_.clear();
    lostBefore_ = true;
    // The loss has just been logged, so failed retries stay silent until connected resets this.
    failureSaid_ = true;
    lost_();
    retry_.schedule(0);
}

void SystemBusLink::whenHandled(std::function<void()> handled) {
    // Without a connection the function is dropped, not kept for the next one.
    if (!connection_) return;
    handled_.push_back(std::move(handled));
    g_main_context_push_thread_default(context_);
    // What GetId answers does not matter, only that its answer comes after everything sent earlier
    // has been handled.
    g_dbus_connection_call(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetId", nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kAnswerTimeoutMs, nullptr,
                           answered, GUINT_TO_POINTER(number_));
    g_main_context_pop_thread_default(context_);
}

// The bus answers a connection's questions in the order they came: the
// first waiting hears the answer. One for a connection gone is for nobody.
void SystemBusLink::answered(GObject* bus, GAsyncResult* result, void* number) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    bool answered = reply != nullptr;
    if (reply) g_variant_unref(reply);
    SystemBusLink* link = alive(number);
    // A late answer from an earlier connection must not take an entry queued for the present one.
    if (!link || G_DBUS_CONNECTION(bus) != link->connection_ || link->handled_.empty()) return;
    // Removed before it is called, so it may itself call whenHandled. A failed answer, such as a
    // timeout, also removes its entry, which keeps the queue in step with the questions.
    std::function<void()> handled = std::move(link->handled_.front());
    link->handled_.pop_front();
    if (answered) handled();
}

}  // namespace hv
