/*
 * Keeps the process's one device object and its proximity state.
 */
#include "Device.h"

#include "Platform/Foundation/NotificationCenter.h"

namespace hv {

Device& Device::currentDevice() {
    static Device device;
    return device;
}

void Device::setProximityMonitoringEnabled(bool enabled) {
    // Must come before the flag is cleared: sensorReports ignores reports while monitoring is off,
    // and a close state would remain.
    if (!enabled) sensorReports(false);
    proximityMonitoring_ = enabled;
}

void Device::sensorReports(bool close) {
    if (!proximityMonitoring_ || close == proximityClose_) return;
    proximityClose_ = close;
    NotificationCenter::defaultCenter().post(kProximityStateDidChange, this);
}

}  // namespace hv
