#pragma once

#include <string>
#include <sys/types.h>

#include "tests/support/ScopedEnvironment.h"

namespace hv {

// A session bus of the test's own (Debian's dbus-daemon), started for the
// test and stopped when done; the variable (DBUS_SESSION_BUS_ADDRESS, or
// DBUS_SYSTEM_BUS_ADDRESS where it stands for the system bus) names it
// meanwhile, and has its earlier value (or none) again once the bus is
// gone. A configuration file, where given, replaces the session bus's own.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const char* variable = "DBUS_SESSION_BUS_ADDRESS", const std::string& configFile = "");
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    bool isRunning() const { return !address_.empty(); }
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string variable_;
    std::string address_;
    // Destroyed after the daemon has been stopped.
    ScopedEnvironment environment_;
};

}  // namespace hv
