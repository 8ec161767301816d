/*
 * Passes the login manager's sleep signal on to a follower and remembers the last state told. Each
 * new bus connection runs subscribe, and its end runs lost, which forgets the subscription and
 * ends a sleep still marked as going on.
 */
#include "SystemSleepWatch.h"

#include <gio/gio.h>

#include "DesktopBus.h"
#include "GlibLoopBridge.h"
#include "SystemBusLink.h"

namespace hv {

SystemSleepWatch::SystemSleepWatch(Follower follower)
    : follower_(std::move(follower)),
      context_(g_main_context_new()),
      bridge_(std::make_unique<GlibLoopBridge>(context_)),
      system_(std::make_unique<SystemBusLink>(
          context_, [this](GDBusConnection* system) { subscribe(system); }, [this] { lost(); })) {}

SystemSleepWatch::~SystemSleepWatch() {
    // subscription_ is nonzero only while its connection lives, since lost sets it to 0.
    // Unsubscribing comes first because the signal carries a plain pointer to this watch.
    if (subscription_) g_dbus_connection_signal_unsubscribe(system_->connection(), subscription_);
    // The link and the bridge both work on the context, so they go before its reference is
    // released.
    system_.reset();
    bridge_.reset();
    g_main_context_unref(context_);
}

// The link calls with the watch's context as the thread's default: the
// signals are dispatched there.
void SystemSleepWatch::subscribe(GDBusConnection* system) {
    subscription_ = g_dbus_connection_signal_subscribe(system, DesktopBus::kLoginName, DesktopBus::kLoginManager,
                                                       "PrepareForSleep", DesktopBus::kLoginPath, nullptr,
                                                       G_DBUS_SIGNAL_FLAGS_NONE, heard, this, nullptr);
    system_->whenHandled([this] { listening_ = true; });
}

void SystemSleepWatch::lost() {
    subscription_ = 0;
    listening_ = false;
    if (asleep_) {
        asleep_ = false;
        follower_(false);
    }
}

void SystemSleepWatch::heard(GDBusConnection*, const char*, const char*, const char*, const char*,
                             GVariant* parameters, void* data) {
    // g_variant_get needs the format to match the value, so a signal of another shape is ignored.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean asleep = FALSE;
    g_variant_get(parameters, "(b)", &asleep);
    auto* watch = static_cast<SystemSleepWatch*>(data);
    watch->asleep_ = asleep != FALSE;
    watch->follower_(asleep);
}

}  // namespace hv
