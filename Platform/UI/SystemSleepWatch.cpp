#include "SystemSleepWatch.h"

#include <gio/gio.h>

#include "DesktopBus.h"
#include "GlibLoopBridge.h"

namespace hv {

// The subscription is made with the watch's context as the thread's
// default: its signals are dispatched there.
SystemSleepWatch::SystemSleepWatch(Follower follower)
    : follower_(std::move(follower)), context_(g_main_context_new()), system_(DesktopBus::system()) {
    if (!system_) return;
    g_main_context_push_thread_default(context_);
    subscription_ = g_dbus_connection_signal_subscribe(system_, DesktopBus::kLoginName, DesktopBus::kLoginManager,
                                                       "PrepareForSleep", DesktopBus::kLoginPath, nullptr,
                                                       G_DBUS_SIGNAL_FLAGS_NONE, heard, this, nullptr);
    g_main_context_pop_thread_default(context_);
    bridge_ = std::make_unique<GlibLoopBridge>(context_);
}

SystemSleepWatch::~SystemSleepWatch() {
    if (subscription_) g_dbus_connection_signal_unsubscribe(system_, subscription_);
    bridge_.reset();
    if (system_) g_object_unref(system_);
    g_main_context_unref(context_);
}

void SystemSleepWatch::heard(GDBusConnection*, const char*, const char*, const char*, const char*,
                             GVariant* parameters, void* data) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean asleep = FALSE;
    g_variant_get(parameters, "(b)", &asleep);
    static_cast<SystemSleepWatch*>(data)->follower_(asleep);
}

}  // namespace hv
