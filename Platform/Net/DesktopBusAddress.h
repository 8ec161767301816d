#pragma once

namespace hv {

// Whether this process has the desktop's message buses (D-Bus) to talk to:
// a bus named by its variable (at a socket path, where the socket is
// there), or the usual socket of the user's session bus
// ($XDG_RUNTIME_DIR/bus) and of the system bus. Where none is known GLib
// would start a session bus of its own (dbus-launch): then there is none.
// Any thread.
class DesktopBusAddress {
public:
    static bool sessionIsKnown();
    static bool systemIsKnown();
};

}  // namespace hv
