#pragma once

#include <string>

namespace hv {

// The device the program runs as. The screens were written for an iPad and
// ask its system version; we answer as the last system an iPad of the first
// generation ran, 5.1.1, so every feature test finds the newer behaviour.
// Main thread only.
class Device {
public:
    static Device& currentDevice();
    const std::string& systemVersion() const { return systemVersion_; }
    // For tests that check behaviour on other systems.
    void setSystemVersion(std::string version) { systemVersion_ = std::move(version); }
    static constexpr const char* kDefaultSystemVersion = "5.1.1";

private:
    std::string systemVersion_ = kDefaultSystemVersion;
};

}  // namespace hv
