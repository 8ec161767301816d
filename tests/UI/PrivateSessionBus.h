#pragma once

#include <string>
#include <sys/types.h>

#include "tests/support/ScopedEnvironment.h"

namespace hv {

// A session bus of the test's own (Debian's dbus-daemon), started for the
// test and stopped when done; the variable (DBUS_SESSION_BUS_ADDRESS, or
// DBUS_SYSTEM_BUS_ADDRESS where it stands for the system bus) names it
// meanwhile, and has its earlier value (or none) again once the bus is
// gone. It starts no service of its own accord (a desktop's bus would start
// the machine's keyring, accessibility bus or input method when asked):
// only what the test starts is on it.
//
// The bus ends only once every connection to it has gone: a connection of
// GLib's own (the process's shared one) ends the process when its bus goes,
// the next time GLib's context runs, which would be in a later test. The
// process's calls still on their way are answered meanwhile; a connection
// that stays fails the test, named.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const char* variable = "DBUS_SESSION_BUS_ADDRESS");
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    bool isRunning() const { return pid_ > 0; }
    // The same while the bus lives, across a restart too.
    const std::string& address() const { return address_; }

    // Stops the bus at once, whoever is connected, as the machine does when
    // it restarts its bus; start() brings it back at the same address.
    void stop();
    bool start();

private:
    // Waits until no connection but the test's own is on the bus; false
    // (the test failed) when one stays.
    bool awaitConnectionsGone();

    std::string directory_;
    std::string address_;
    pid_t pid_ = -1;
    // Destroyed after the daemon has been stopped.
    ScopedEnvironment environment_;
};

}  // namespace hv
