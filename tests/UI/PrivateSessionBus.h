#pragma once

#include <string>
#include <sys/types.h>

namespace hv {

// A session bus of the test's own (Debian's dbus-daemon), started for the
// test and stopped when done; DBUS_SESSION_BUS_ADDRESS names it meanwhile.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    bool isRunning() const { return !address_.empty(); }
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

}  // namespace hv
