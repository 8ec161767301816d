#pragma once

#include <functional>
#include <memory>
#include <string>

// GLib's types, as GLib declares them.
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;
typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;

namespace hv {

class SystemBusLink;

// Hears the desktop's session being locked and unlocked: the screen saver's
// ActiveChanged on the session bus (org.freedesktop.ScreenSaver, and GNOME's
// org.gnome.ScreenSaver) and the login manager's Lock and Unlock of this
// process's session on the system bus (org.freedesktop.login1). The signals
// come through GLib's main context, which the window host runs on the main
// loop. Each announcement is passed on as it comes, a repeated one too.
// Without a bus it hears nothing from it; the system bus restarted, it
// finds its session again once the bus is back (SystemBusLink). Main
// thread only.
class SessionLockWatch {
public:
    using Follower = std::function<void(bool locked)>;
    explicit SessionLockWatch(Follower follower);
    ~SessionLockWatch();
    SessionLockWatch(const SessionLockWatch&) = delete;
    SessionLockWatch& operator=(const SessionLockWatch&) = delete;

    // The login manager named this process's session, and the bus has the
    // subscription to its Lock and Unlock.
    bool followsLoginSession() const { return followsLoginSession_; }

private:
    // One subscription's signal handler (GDBusSignalCallback), with the watch as data.
    static void heard(GDBusConnection*, const char* sender, const char* path, const char* interface,
                      const char* signal, GVariant* parameters, void* watch);
    static void sessionFound(GObject* bus, GAsyncResult* result, void* life);
    void screenSaverActiveChanged(GVariant* parameters);
    // The subscription's id, 0 without a session bus.
    unsigned subscribeScreenSaver(const char* interface);
    void findLoginSession(GDBusConnection* system);
    void followLoginSession(GDBusConnection* system, const std::string& path);
    void loginSessionLost();

    Follower follower_;
    GDBusConnection* session_ = nullptr;
    unsigned screenSaverSignals_[2] = {0, 0};
    unsigned loginSessionLock_ = 0;
    bool followsLoginSession_ = false;
    // The login manager's answer finds the watch gone once this is.
    std::shared_ptr<SessionLockWatch*> life_;
    std::unique_ptr<SystemBusLink> system_;
};

}  // namespace hv
