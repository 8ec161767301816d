#include "Device.h"

namespace hv {

Device& Device::currentDevice() {
    static Device device;
    return device;
}

}  // namespace hv
