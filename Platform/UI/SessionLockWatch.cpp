/*
 * Turns lock signals from two D-Bus buses into calls of one follower. The session bus is
 * subscribed to at construction; the system bus takes a chain of steps: the link connects, the
 * login manager is asked for this process's session, and its answer gives the object path to
 * subscribe to. All subscriptions end in heard, which sorts them by signal name. Losing the system
 * bus resets that chain's state, so that it can run again on a new connection.
 */
#include "SessionLockWatch.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstring>

#include "DesktopBus.h"
#include "SystemBusLink.h"
#include "Platform/Foundation/Log.h"

namespace hv {

namespace {

constexpr const char* kScreenSaverInterfaces[] = {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"};
constexpr const char* kLoginSession = "org.freedesktop.login1.Session";
constexpr int kLoginTimeoutMs = 5000;

}  // namespace

// system_ comes after life_ in the class, so it is built later and destroyed earlier: its
// connection callback leads to findLoginSession, which needs life_.
SessionLockWatch::SessionLockWatch(Follower follower)
    : follower_(std::move(follower)), session_(DesktopBus::session()),
      life_(std::make_shared<SessionLockWatch*>(this)),
      system_(std::make_unique<SystemBusLink>(
          nullptr, [this](GDBusConnection* system) { findLoginSession(system); }, [this] { loginSessionLost(); })) {
    for (size_t i = 0; i < 2; ++i) screenSaverSignals_[i] = subscribeScreenSaver(kScreenSaverInterfaces[i]);
}

SessionLockWatch::~SessionLockWatch() {
    // The subscriptions carry a bare pointer to this watch, so they must go before it does.
    // Without a session bus all ids are 0 and the null connection isn't touched.
    for (unsigned subscription : screenSaverSignals_) {
        if (subscription) g_dbus_connection_signal_unsubscribe(session_, subscription);
    }
    if (loginSessionLock_) g_dbus_connection_signal_unsubscribe(system_->connection(), loginSessionLock_);
    if (session_) g_object_unref(session_);
}

unsigned SessionLockWatch::subscribeScreenSaver(const char* interface) {
    if (!session_) return 0;
    return g_dbus_connection_signal_subscribe(session_, nullptr, interface, "ActiveChanged", nullptr, nullptr,
                                              G_DBUS_SIGNAL_FLAGS_NONE, heard, this, nullptr);
}

// The login manager tells which of its sessions this process belongs to;
// that one's Lock and Unlock are ours.
void SessionLockWatch::findLoginSession(GDBusConnection* system) {
    // The call doesn't wait, and its answer may come after the watch is destroyed; so it carries a
    // weak pointer on the heap, which sessionFound deletes.
    g_dbus_connection_call(system, DesktopBus::kLoginName, DesktopBus::kLoginPath, DesktopBus::kLoginManager,
                           "GetSessionByPID", g_variant_new("(u)", guint32(getpid())), G_VARIANT_TYPE("(o)"),
                           G_DBUS_CALL_FLAGS_NONE, kLoginTimeoutMs, nullptr, sessionFound,
                           new std::weak_ptr<SessionLockWatch*>(life_));
}

void SessionLockWatch::sessionFound(GObject* bus, GAsyncResult* result, void* data) {
    auto* life = static_cast<std::weak_ptr<SessionLockWatch*>*>(data);
    std::shared_ptr<SessionLockWatch*> watch = life->lock();
    delete life;
    GError* error = nullptr;
    // Finished even when the watch is gone, since the reply or the error has to be collected and
    // freed either way.
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (!reply) {
        if (watch) HVLog("No login session to follow: %s", error ? error->message : "unknown");
        g_clear_error(&error);
        return;
    }
    const char* path = nullptr;
    // The "&o" format borrows the string from the reply, so the reply may be released only after
    // followLoginSession has used the path.
    g_variant_get(reply, "(&o)", &path);
    if (watch) (*watch)->followLoginSession(G_DBUS_CONNECTION(bus), path);
    g_variant_unref(reply);
}

// Unless the bus went away meanwhile: the session is found again on the next
// connection.
void SessionLockWatch::followLoginSession(GDBusConnection* system, const std::string& path) {
    if (system != system_->connection()) return;
    // No signal name is given, so every signal of this session's interface arrives; heard picks
    // out Lock and Unlock.
    loginSessionLock_ = g_dbus_connection_signal_subscribe(system, nullptr, kLoginSession, nullptr, path.c_str(),
                                                           nullptr, G_DBUS_SIGNAL_FLAGS_NONE, heard, this, nullptr);
    system_->whenHandled([this] { followsLoginSession_ = true; });
}

void SessionLockWatch::loginSessionLost() {
    // The id belonged to the lost connection; cleared, it can't be used by the destructor on
    // another one.
    loginSessionLock_ = 0;
    followsLoginSession_ = false;
}

void SessionLockWatch::heard(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                             GVariant* parameters, void* data) {
    auto* watch = static_cast<SessionLockWatch*>(data);
    if (std::strcmp(signal, "ActiveChanged") == 0) return watch->screenSaverActiveChanged(parameters);
    // Only "Lock" and "Unlock" get this far, so the first letter is enough: 'L' means locked.
    if (std::strcmp(signal, "Lock") == 0 || std::strcmp(signal, "Unlock") == 0) watch->follower_(signal[0] == 'L');
}

void SessionLockWatch::screenSaverActiveChanged(GVariant* parameters) {
    // g_variant_get requires a matching type, so a signal with other parameters is dropped first.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean active = FALSE;
    g_variant_get(parameters, "(b)", &active);
    follower_(active);
}

}  // namespace hv
