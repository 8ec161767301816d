/*
 * Tells what device the program passes for, in two steps: an identifier is matched to a type
 * number, and the number is looked up in a table of names, codes and capability masks. The type
 * numbers are the only tie between the two tables, so a new device needs a test and a row that
 * agree on one. The answers about the current device read the environment again at each call. An
 * identifier that nothing matches becomes type 0, whose mask is empty.
 */
#include "Classes/localplayer/UIDeviceHardware.h"

#include <cstdlib>
#include <string_view>

namespace hv {

namespace {

constexpr const char* kUnknownFamily = "Unknown device in the iPhone/iPod family";

struct DeviceType {
    int type;
    const char* name;
    const char* code;
    uint32_t capabilities;
};

// Rows are found by their type field, not by their position, except the first: typeEntry falls
// back on it, so the unknown device must stay there.
constexpr DeviceType kTypes[] = {
    {0, kUnknownFamily, kUnknownFamily, 0},
    {1, "iPhone Simulator", "iPhone Simulator", 0x000650A0},
    {2, "iPhone Simulator", "iPhone Simulator", 0x000650A0},
    {3, "iPad Simulator", "iPhone Simulator", 0x000670A0},
    {4, "iPhone 1G", "M68", 0x0991DCE7},
    {5, "iPhone 3G", "N82", 0x09B1DDE7},
    {6, "iPhone 3GS", "N88", 0x0BFFFFFF},
    {7, "iPhone 4", "N90", 0xEBFFFFFF},
    {8, "iPod touch 1G", "N45", 0x041018E0},
    {9, "iPod touch 2G", "N72", 0x0BB058E0},
    {10, kUnknownFamily, kUnknownFamily, 0x0BB058E0},
    {11, "iPod touch 3G", "N18", 0x0BFE78E0},
    {12, "iPod touch 4G", "N80", 0x0BFE78E0},
    {13, "iPad 1G", "K48", 0x1BFE7CE0},
    {14, "iPad3G 1G", "K48", 0x1BFE7DE2},
    {15, "Unknown iPhone", "Unknown iPhone", 0},
    {16, "Unknown iPod", "Unknown iPod", 0},
    {17, "Unknown iPad", kUnknownFamily, 0},
    {18, "iFPGA", kUnknownFamily, 0},
    {19, "Future iPhone", kUnknownFamily, 0xEBFFFFFF},
    {20, "Future iPod", kUnknownFamily, 0x0BFE78E0},
    {21, "Future iPad", kUnknownFamily, 0x1BFE7CE0},
};

// The identifier tests in the order the first match decides.
struct IdentifierTest {
    enum Kind { Equals, BeginsWith } kind;
    const char* text;
    int type;
};

// Exact identifiers stand before the prefixes that would also match them, and narrow prefixes
// before wide ones. "iPhone3,1" gives 7, "iPhone3,2" gives 19 and "iPhone2,2" gives 15; with
// "iPhone" moved to the top, all three would give 15.
constexpr IdentifierTest kTests[] = {
    {IdentifierTest::Equals, "iFPGA", 18},      {IdentifierTest::Equals, "iPhone1,1", 4},
    {IdentifierTest::Equals, "iPhone1,2", 5},   {IdentifierTest::Equals, "iPhone2,1", 6},
    {IdentifierTest::Equals, "iPhone3,1", 7},   {IdentifierTest::BeginsWith, "iPhone3,", 19},
    {IdentifierTest::Equals, "iPod1,1", 8},     {IdentifierTest::Equals, "iPod2,1", 9},
    {IdentifierTest::Equals, "iPod2,2", 10},    {IdentifierTest::Equals, "iPod3,1", 11},
    {IdentifierTest::Equals, "iPod4,1", 12},    {IdentifierTest::BeginsWith, "iPod4,", 20},
    {IdentifierTest::Equals, "iPad1,1", 13},    {IdentifierTest::BeginsWith, "iPad2,", 21},
    {IdentifierTest::BeginsWith, "iPhone", 15}, {IdentifierTest::BeginsWith, "iPod", 16},
    {IdentifierTest::BeginsWith, "iPad", 17},
};

// The index is the bit number in the capability mask: entry 22, the armv7 instruction set, is 1 <<
// 22 = 0x400000, the value of CapabilityArmv7. An entry inserted in the middle would misname every
// bit after it.
constexpr const char* kCapabilityNames[32] = {
    "Telephony",        "SMS",
    "Still Camera",     "AutoFocus Camera",
    "Video Camera",     "WiFi",
    "Accelerometer",    "Location Services",
    "GPS",              "Magnetometer",
    "Built-in Microphone", "External Microphone Support",
    "OpenGL ES 1.1",    "OpenGL ES 2.x",
    "Built-in Speaker", "Vibration",
    "Proximity Sensor", "Accessibility",
    "VoiceOver",        "Voice Control",
    "Brightness Sensor", "Peer to Peer Bluetooth",
    "The armv7 instruction set", "AAC Encoding",
    "Basic Bluetooth",  "Nike",
    "Piezo clicker",    "Physical volume rocker",
    "Enhanced Multitouch", "Camera Flash",
    "Display Port",     "Front-Facing Camera",
};

std::string environmentOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // A variable set to an empty text counts as unset.
    return value && *value ? value : fallback;
}

const DeviceType& typeEntry(int type) {
    for (const DeviceType& entry : kTypes) {
        if (entry.type == type) return entry;
    }
    // A number without a row, such as 99, reads as the unknown device with no capabilities.
    return kTypes[0];
}

}  // namespace

std::string UIDeviceHardware::platform() { return environmentOr("HOVRA_DEVICE_MACHINE", "iPad1,1"); }

std::string UIDeviceHardware::model() { return environmentOr("HOVRA_DEVICE_MODEL", "iPad"); }

int UIDeviceHardware::platformType() { return platformType(platform(), model()); }

int UIDeviceHardware::platformType(const std::string& identifier, const std::string& model) {
    std::string_view id = identifier;
    for (const IdentifierTest& test : kTests) {
        bool matches = test.kind == IdentifierTest::Equals ? id == test.text : id.starts_with(test.text);
        if (matches) return test.type;
    }
    // Reached only when no table test matched, for example with "i386". The model text then tells
    // the simulators apart, and any other text, the default "iPad" included, gives 1.
    if (id.ends_with("86")) {
        if (model == "iPhone Simulator") return 2;
        if (model == "iPad Simulator") return 3;
        return 1;
    }
    return 0;
}

std::string UIDeviceHardware::platformString() { return typeEntry(platformType()).name; }

std::string UIDeviceHardware::platformCode() { return typeEntry(platformType()).code; }

uint32_t UIDeviceHardware::platformCapabilities(int type) { return typeEntry(type).capabilities; }

uint32_t UIDeviceHardware::platformCapabilities() { return platformCapabilities(platformType()); }

// Comparing with the mask, rather than with 0, demands all of its bits. On an "iPad1,1"
// (0x1BFE7CE0) the mask 0x400000 answers true, but 0x400001 answers false because bit 0 is clear.
bool UIDeviceHardware::platformHasCapability(uint32_t mask) { return (platformCapabilities() & mask) == mask; }

// Clear bits leave no gap in the list, so a position in it is not a bit number. The mask
// 0x0991DCE7 ends in binary 11100111: its list starts with the names of bits 0, 1 and 2, and the
// fourth name is that of bit 5, "WiFi".
std::vector<std::string> UIDeviceHardware::capabilityArray() {
    std::vector<std::string> names;
    uint32_t mask = platformCapabilities();
    for (int bit = 0; bit < 32; ++bit) {
        if (mask & (1u << bit)) names.push_back(kCapabilityNames[bit]);
    }
    return names;
}

}  // namespace hv
