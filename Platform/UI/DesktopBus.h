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
    // The system bus, where the login manager announces a locked session.
    static GDBusConnection* system();
};

}  // namespace hv
