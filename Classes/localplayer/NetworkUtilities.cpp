/*
 * Settles which six-byte hardware address and which 16-byte identifier the player announces.
 * playerMacAddress asks its sources in a fixed order and stops at the first answer, so a random
 * address is made only when the others give none. Bytes from the interfaces and the device
 * identity pass through usableAddress, while parseMacAddress and macAddressText convert from and
 * to text. The configured address lives in a function-local static that getter and setter share.
 */
#include "Classes/localplayer/NetworkUtilities.h"

#include <algorithm>
#include <cstdio>

#include "Classes/appstate/DeviceIdentity.h"
#include "Platform/Foundation/Crypto.h"
#include "Platform/Foundation/TextScan.h"
#include "Platform/Net/NetworkInterfaces.h"
#include "Platform/Storage/UserDefaults.h"

namespace hv {

namespace {

constexpr const char* kPersistedMacKey = "HovraPlayerMAC";

// Returned by reference so that the setter can assign through it; empty until an address is
// configured.
std::optional<NetworkUtilities::MacAddress>& configuredMacAddress() {
    static std::optional<NetworkUtilities::MacAddress> address;
    return address;
}

// Accepts exactly six bytes that are not all zero, as an all-zero address would not tell one
// player from another.
std::optional<NetworkUtilities::MacAddress> usableAddress(const std::vector<uint8_t>& bytes) {
    NetworkUtilities::MacAddress address{};
    if (bytes.size() != address.size()) return std::nullopt;
    if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; })) return std::nullopt;
    std::copy(bytes.begin(), bytes.end(), address.begin());
    return address;
}

}  // namespace

bool NetworkUtilities::getMacAddressForAdaptor(const std::string& name, MacAddress& output) {
    std::optional<MacAddress> address = usableAddress(NetworkInterfaces::hardwareAddress(name));
    if (address) output = *address;
    return address.has_value();
}

void NetworkUtilities::getUUIDforDevicetoOutput(DeviceUUID& output) {
    // The identifier is 32 hexadecimal digits (the dashes removed).
    std::string identifier = DeviceIdentity::UUID();
    output.fill(0);
    // Each output byte takes two digits: "a5" gives 10 << 4 | 5 = 165. Bytes past the end of the
    // text, or from a pair with a non-digit, keep the 0 of the fill.
    for (size_t i = 0; i < output.size() && 2 * i + 1 < identifier.size(); ++i) {
        int high = hexDigitValue(identifier[2 * i]);
        int low = hexDigitValue(identifier[2 * i + 1]);
        if (high >= 0 && low >= 0) output[i] = uint8_t(high << 4 | low);
    }
}

NetworkUtilities::MacAddress NetworkUtilities::playerMacAddress() {
    if (configuredMacAddress()) return *configuredMacAddress();
    // parseMacAddress accepts six zero pairs, so its result is checked again before it ends the
    // search.
    if (std::optional<MacAddress> found = parseMacAddress(DeviceIdentity::MAC())) {
        if (std::optional<MacAddress> address = usableAddress({found->begin(), found->end()})) return *address;
    }
    if (std::optional<MacAddress> address = firstInterfaceMacAddress()) return *address;
    return persistedMacAddress();
}

void NetworkUtilities::setConfiguredMacAddress(std::optional<MacAddress> address) {
    configuredMacAddress() = address;
    DeviceIdentity::setGivenMAC(address ? macAddressText(*address) : "");
}

std::optional<NetworkUtilities::MacAddress> NetworkUtilities::parseMacAddress(const std::string& text) {
    MacAddress address{};
    if (text.size() != 17) return std::nullopt;
    for (size_t i = 0; i < address.size(); ++i) {
        int high = hexDigitValue(text[3 * i]);
        int low = hexDigitValue(text[3 * i + 1]);
        // Pair i starts at 3 * i and its colon is at 3 * i + 2; for the last pair that would be
        // 17, just past the text, so no colon is looked for.
        if (high < 0 || low < 0 || (i + 1 < address.size() && text[3 * i + 2] != ':')) return std::nullopt;
        address[i] = uint8_t(high << 4 | low);
    }
    return address;
}

std::string NetworkUtilities::macAddressText(const MacAddress& address) {
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", address[0], address[1], address[2],
                  address[3], address[4], address[5]);
    return text;
}

std::optional<NetworkUtilities::MacAddress> NetworkUtilities::firstInterfaceMacAddress() {
    std::optional<std::vector<NetworkInterface>> interfaces = NetworkInterfaces::list();
    if (!interfaces) return std::nullopt;
    for (const NetworkInterface& interface : *interfaces) {
        if (interface.isLoopback) continue;
        if (std::optional<MacAddress> address = usableAddress(interface.hardwareAddress)) return address;
    }
    return std::nullopt;
}

// Returns the stored address when it parses; otherwise draws one and stores it for later calls.
// The low two bits of the first byte are forced to binary 10: 0xB7 is masked to 0xB4 and becomes
// 0xB6.
NetworkUtilities::MacAddress NetworkUtilities::persistedMacAddress() {
    UserDefaults& defaults = UserDefaults::standard();
    if (std::optional<MacAddress> stored = parseMacAddress(defaults.stringForKey(kPersistedMacKey))) return *stored;
    MacAddress address{};
    std::vector<uint8_t> random = Crypto::randomBytes(address.size());
    std::copy(random.begin(), random.end(), address.begin());
    // A locally administered, single-station address: it cannot clash with
    // a manufacturer's.
    address[0] = uint8_t((address[0] & 0xFC) | 0x02);
    defaults.setObject(Value(macAddressText(address)), kPersistedMacKey);
    defaults.synchronize();
    return address;
}

}  // namespace hv
