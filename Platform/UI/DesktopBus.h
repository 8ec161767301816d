#pragma once

// GLib's type, as GLib declares it.
typedef struct _GDBusConnection GDBusConnection;

namespace hv {

// The desktop's session bus (D-Bus), through GIO: a new reference to the
// process's shared connection, or nullptr (said in the log) when there is
// none. Where no session bus is known GLib would start one of its own
// (dbus-launch): then there is none. The session's end ends the process,
// as GLib has it for its shared connection, and every program of the
// session with it. The system bus, where the login manager announces a
// locked session and the computer's sleep, may restart while the program
// runs: each of its users has a connection of its own (SystemBusLink).
// Main thread only.
class DesktopBus {
public:
    static GDBusConnection* session();

    // The login manager (systemd-logind) on the system bus: its name, its
    // manager's object and interface.
    static constexpr const char* kLoginName = "org.freedesktop.login1";
    static constexpr const char* kLoginPath = "/org/freedesktop/login1";
    static constexpr const char* kLoginManager = "org.freedesktop.login1.Manager";
};

}  // namespace hv
