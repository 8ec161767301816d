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
    // The model's name, as the device the screens were written for.
    std::string model() const { return "iPad"; }
    // For tests that check behaviour on other systems.
    void setSystemVersion(std::string version) { systemVersion_ = std::move(version); }
    static constexpr const char* kDefaultSystemVersion = "5.1.1";

    // Posted (object: the device) when the device turns; the interface has
    // turned with it by then (Screen::rotate), so the status bar's
    // orientation is the new one.
    static constexpr const char* kOrientationDidChange = "UIDeviceOrientationDidChangeNotification";

    // Proximity sensing: while monitoring is on, the device tells when
    // something comes close to its screen (and the screen goes dark). A
    // desktop has no sensor: sensorReports stands in for it, so a test or
    // a script can raise what a sensor would.
    static constexpr const char* kProximityStateDidChange = "UIDeviceProximityStateDidChangeNotification";
    bool isProximityMonitoringEnabled() const { return proximityMonitoring_; }
    // Switching it off also ends a close state.
    void setProximityMonitoringEnabled(bool enabled);
    bool proximityState() const { return proximityClose_; }
    // A change is posted (object: the device) only while monitoring is on.
    void sensorReports(bool close);

private:
    std::string systemVersion_ = kDefaultSystemVersion;
    bool proximityMonitoring_ = false;
    bool proximityClose_ = false;
};

}  // namespace hv
