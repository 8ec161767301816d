#pragma once

#include <string>

#include "FakeBusService.h"

namespace hv {

// The login manager as the system bus offers it (org.freedesktop.login1):
// it places every process in one session, announces a session's Lock and
// Unlock, and the computer's sleep and wake. Its calls arrive through
// GLib's main context.
class FakeLoginManager {
public:
    static constexpr const char* kSessionPath = "/org/freedesktop/login1/session/_31";
    explicit FakeLoginManager(const std::string& busAddress);

    bool isServing() const { return service_.isServing(); }
    // "Lock" or "Unlock" of the session at the path.
    bool announce(const std::string& signal, const std::string& sessionPath = kSessionPath);
    // The manager's PrepareForSleep: true before the sleep, false after the wake.
    bool announceSleep(bool asleep);

private:
    FakeBusService service_;
};

}  // namespace hv
