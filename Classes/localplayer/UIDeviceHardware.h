#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hv {

// The hardware the program runs on, in the device table of the tablet
// family it was made for: a model identifier, the device type it stands for,
// readable and code names, and the capability mask of the type. On Linux the
// identifier comes from HOVRA_DEVICE_MACHINE and the model text from
// HOVRA_DEVICE_MODEL; without them the device is an "iPad1,1" ("iPad"), whose
// mask has the armv7 bit, so the output path takes HE-AAC v2 (FFmpeg decodes
// it everywhere). Every answer is computed anew. Any thread.
class UIDeviceHardware {
public:
    enum : uint32_t { CapabilityArmv7 = 0x400000 };

    static std::string platform();
    static std::string model();
    static int platformType();
    static int platformType(const std::string& identifier, const std::string& model);
    static std::string platformString();
    static std::string platformCode();
    static uint32_t platformCapabilities(int type);
    static uint32_t platformCapabilities();
    // Every bit of the mask is set for this device; a mask of 0 answers true.
    static bool platformHasCapability(uint32_t mask);
    // The names of this device's capability bits, from 0x1 up.
    static std::vector<std::string> capabilityArray();
};

}  // namespace hv
