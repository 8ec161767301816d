/*
 * Keeps the caller's wish apart from what the screen saver has granted, because the answer to
 * Inhibit arrives later. setInhibited() records the wish and calls only when no cookie is held and
 * no call is under way. The reply's cookie is kept for UnInhibit, or handed back at once if the
 * wish has changed.
 */
#include "ScreenSaverInhibitor.h"

#include <gio/gio.h>

#include <utility>

#include "DesktopBus.h"
#include "Platform/Foundation/Log.h"

namespace hv {

namespace {

constexpr const char* kScreenSaverName = "org.freedesktop.ScreenSaver";
constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";
constexpr int kScreenSaverTimeoutMs = 5000;

}  // namespace

// One Inhibit call on its way: the inhibitor may be gone when it returns.
struct ScreenSaverInhibitor::Call {
    // May dangle by the time of the reply, so it is used only while life has not expired.
    ScreenSaverInhibitor* inhibitor;
    std::weak_ptr<int> life;
};

ScreenSaverInhibitor::ScreenSaverInhibitor() : bus_(DesktopBus::session()) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    // Goes before the unref, as UnInhibit is sent over this connection.
    release();
    if (bus_) g_object_unref(bus_);
}

void ScreenSaverInhibitor::setInhibited(bool inhibited) {
    wanted_ = inhibited;
    // Switching on, off and on again during one call sends no second Inhibit; the first reply
    // finds wanted_ true and serves the last wish.
    if (wanted_ && !cookie_ && !asking_) ask();
    if (!wanted_) release();
}

void ScreenSaverInhibitor::ask() {
    if (!bus_) return;
    asking_ = true;
    // The Call belongs to the callback, which runs on failure and timeout too and deletes it
    // there.
    g_dbus_connection_call(bus_, kScreenSaverName, kScreenSaverPath, kScreenSaverName, "Inhibit",
                           g_variant_new("(ss)", "Hovra", "Prevent Sleep Mode"), G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, kScreenSaverTimeoutMs, nullptr, inhibited, new Call{this, life_});
}

void ScreenSaverInhibitor::inhibited(GObject* bus, GAsyncResult* result, void* data) {
    auto* call = static_cast<Call*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    ScreenSaverInhibitor* inhibitor = call->life.expired() ? nullptr : call->inhibitor;
    delete call;
    if (inhibitor) inhibitor->asking_ = false;
    // After a failure asking_ is already false, so the next setInhibited(true) tries again.
    if (!reply) {
        if (inhibitor) HVLog("The screen saver did not take the inhibition: %s", error ? error->message : "unknown");
        g_clear_error(&error);
        return;
    }
    guint32 cookie = 0;
    g_variant_get(reply, "(u)", &cookie);
    g_variant_unref(reply);
    // Granted after the inhibitor went, or after it was let go meanwhile:
    // the screen saver hears so now.
    if (!inhibitor || !inhibitor->wanted_) return unInhibit(G_DBUS_CONNECTION(bus), cookie);
    inhibitor->cookie_ = cookie;
}

void ScreenSaverInhibitor::unInhibit(GDBusConnection* bus, uint32_t cookie) {
    g_dbus_connection_call(bus, kScreenSaverName, kScreenSaverPath, kScreenSaverName, "UnInhibit",
                           g_variant_new("(u)", cookie), nullptr, G_DBUS_CALL_FLAGS_NONE, kScreenSaverTimeoutMs,
                           nullptr, nullptr, nullptr);
}

void ScreenSaverInhibitor::release() {
    if (!bus_ || !cookie_) return;
    // Zeroing the cookie as it is sent keeps a second release() from returning it twice.
    unInhibit(bus_, std::exchange(cookie_, 0));
}

}  // namespace hv
