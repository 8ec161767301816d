#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FakeBusService.h"

namespace hv {

// The desktop's screen saver as the session bus offers it
// (org.freedesktop.ScreenSaver): it grants inhibitions with cookies,
// records every call and announces that it became active (the session
// locked) or not. Its calls arrive through GLib's main context.
class FakeScreenSaver {
public:
    explicit FakeScreenSaver(const std::string& busAddress);

    bool isServing() const { return service_.isServing(); }
    // "Inhibit Hovra" or "UnInhibit COOKIE", in order.
    const std::vector<std::string>& calls() const { return calls_; }
    // The inhibitions granted and not yet let go.
    size_t activeInhibitions() const { return active_.size(); }
    // ActiveChanged, from the freedesktop interface or another (GNOME's).
    bool announceActive(bool active, const std::string& interface = "org.freedesktop.ScreenSaver");

private:
    GVariant* called(const std::string& method, GVariant* parameters);

    uint32_t nextCookie_ = 1;
    std::vector<uint32_t> active_;
    std::vector<std::string> calls_;
    FakeBusService service_;
};

}  // namespace hv
