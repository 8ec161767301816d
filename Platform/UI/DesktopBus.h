#pragma once

// GLib's type, as GLib declares it.
typedef struct _GDBusConnection GDBusConnection;

namespace hv {

// The desktop's message buses (D-Bus), through GIO: a new reference to the
// process's shared connection, or nullptr (said in the log) when there is
// none. Where no session bus is known GLib would start one of its own
// (dbus-launch): then there is none. Main thread only.
class DesktopBus {
public:
    static GDBusConnection* session();
    // The system bus, where the login manager announces a locked session
    // and the computer's sleep.
    static GDBusConnection* system();

    // The login manager (systemd-logind) on the system bus: its name, its
    // manager's object and interface.
    static constexpr const char* kLoginName = "org.freedesktop.login1";
    static constexpr const char* kLoginPath = "/org/freedesktop/login1";
    static constexpr const char* kLoginManager = "org.freedesktop.login1.Manager";
};

}  // namespace hv
