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

// Hears the desktop's session being locked and unlocked: the screen saver's
// ActiveChanged on the session bus (org.freedesktop.ScreenSaver, and GNOME's
// org.gnome.ScreenSaver) and the login manager's Lock and Unlock of this
// process's session on the system bus (org.freedesktop.login1). The signals
// come through GLib's main context, which the window host runs on the main
// loop. Each announcement is passed on as it comes, a repeated one too.
// Without a bus it hears nothing from it. Main thread only.
class SessionLockWatch {
public:
    using Follower = std::function<void(bool locked)>;
    explicit SessionLockWatch(Follower follower);
    ~SessionLockWatch();
    SessionLockWatch(const SessionLockWatch&) = delete;
    SessionLockWatch& operator=(const SessionLockWatch&) = delete;

    // The login manager named this process's session and its Lock and Unlock are heard.
    bool followsLoginSession() const { return loginSessionLock_ != 0; }

private:
    // One subscription's signal handler (GDBusSignalCallback), with the watch as data.
    static void heard(GDBusConnection*, const char* sender, const char* path, const char* interface,
                      const char* signal, GVariant* parameters, void* watch);
    static void sessionFound(GObject* bus, GAsyncResult* result, void* life);
    void screenSaverActiveChanged(GVariant* parameters);
    // The subscription's id, 0 without a session bus.
    unsigned subscribeScreenSaver(const char* interface);
    void findLoginSession();
    void followLoginSession(const std::string& path);

    Follower follower_;
    GDBusConnection* session_ = nullptr;
    GDBusConnection* system_ = nullptr;
    unsigned screenSaverSignals_[2] = {0, 0};
    unsigned loginSessionLock_ = 0;
    // The login manager's answer finds the watch gone once this is.
    std::shared_ptr<SessionLockWatch*> life_;
};

}  // namespace hv
