/*
 * Checks what UIDeviceHardware reports for a device identifier: type number, display name and
 * capabilities. The tests choose the device through environment variables, which the whole process
 * shares, so what a test sets must be cleared again before the next one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Classes/localplayer/UIDeviceHardware.h"

namespace hv {
namespace {

struct DeviceCase {
    const char* identifier;
    // Matters for the simulator rows: "iPad Simulator" gives type 3, while "Other" gives the
    // iPhone simulator, type 1.
    const char* model;
    int type;
    const char* name;
    bool armv7;
};

void PrintTo(const DeviceCase& row, std::ostream* out) { *out << row.identifier; }

class UIDeviceHardwareTest : public testing::TestWithParam<DeviceCase> {
protected:
    // Runs after a failed test too, so no device leaks into the tests of the defaults.
    void TearDown() override {
        unsetenv("HOVRA_DEVICE_MACHINE");
        unsetenv("HOVRA_DEVICE_MODEL");
    }
};

TEST_P(UIDeviceHardwareTest, TheIdentifierDecidesTypeNameAndTheArmv7Question) {
    const DeviceCase& device = GetParam();
    setenv("HOVRA_DEVICE_MACHINE", device.identifier, 1);
    setenv("HOVRA_DEVICE_MODEL", device.model, 1);
    EXPECT_EQ(UIDeviceHardware::platformType(), device.type);
    EXPECT_EQ(UIDeviceHardware::platformString(), device.name);
    EXPECT_EQ(UIDeviceHardware::platformHasCapability(UIDeviceHardware::CapabilityArmv7), device.armv7);
    // Asking for no capability at all is met by any row, even the unknown "Nexus".
    EXPECT_TRUE(UIDeviceHardware::platformHasCapability(0));
}

// The test names are built from the type numbers, so two rows must not share a type.
INSTANTIATE_TEST_SUITE_P(
    Table, UIDeviceHardwareTest,
    testing::Values(DeviceCase{"iPhone4,1", "iPhone", 15, "Unknown iPhone", false},
                    DeviceCase{"iPad3,1", "iPad", 17, "Unknown iPad", false},
                    DeviceCase{"iPhone3,2", "iPhone", 19, "Future iPhone", true},
                    DeviceCase{"iPad2,3", "iPad", 21, "Future iPad", true},
                    DeviceCase{"iPod2,2", "iPod touch", 10, "Unknown device in the iPhone/iPod family", false},
                    DeviceCase{"i386", "iPad Simulator", 3, "iPad Simulator", false},
                    DeviceCase{"x86", "Other", 1, "iPhone Simulator", false},
                    DeviceCase{"iFPGA", "", 18, "iFPGA", false}, DeviceCase{"Nexus", "", 0,
                    "Unknown device in the iPhone/iPod family", false}),
    [](const testing::TestParamInfo<DeviceCase>& info) { return "Type" + std::to_string(info.param.type); });

TEST(UIDeviceHardwareDefaults, WithoutSettingsTheDeviceIsTheFirstTabletAndHasArmv7) {
    unsetenv("HOVRA_DEVICE_MACHINE");
    EXPECT_EQ(UIDeviceHardware::platform(), "iPad1,1");
    EXPECT_EQ(UIDeviceHardware::platformCode(), "K48");
    EXPECT_TRUE(UIDeviceHardware::platformHasCapability(UIDeviceHardware::CapabilityArmv7));
}

TEST(UIDeviceHardwareDefaults, CapabilityNamesFollowTheBitsInOrder) {
    setenv("HOVRA_DEVICE_MACHINE", "iPhone1,1", 1);
    auto names = UIDeviceHardware::capabilityArray();
    // Cleared before the ASSERT, which would leave the test early and keep the variable set.
    unsetenv("HOVRA_DEVICE_MACHINE");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "Telephony");
    EXPECT_EQ(names.back(), "Physical volume rocker");
}

}  // namespace
}  // namespace hv
