#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace hv {

// The identity the device's own player announces: its hardware address and
// its 16-byte UUID. Main thread (the configured address is set at start-up).
class NetworkUtilities {
public:
    using MacAddress = std::array<uint8_t, 6>;
    using DeviceUUID = std::array<uint8_t, 16>;

    // Copies the link-layer address of the interface of that name; writes
    // nothing and answers false when the interface has none.
    static bool getMacAddressForAdaptor(const std::string& name, MacAddress& output);
    // The bytes of the device's unique identifier.
    static void getUUIDforDevicetoOutput(DeviceUUID& output);

    // The player's hardware address: the configured one, else the one the
    // server connection found for the device (so the player and the
    // connection announce one address), else the first real interface's,
    // else one made up once and kept under HOVRA_HOME, so the server knows
    // the player again next time. Never undefined.
    static MacAddress playerMacAddress();
    // The configured address stands for the device everywhere.
    static void setConfiguredMacAddress(std::optional<MacAddress> address);
    // "XX:XX:XX:XX:XX:XX" (either case) as bytes; nullopt for anything else.
    static std::optional<MacAddress> parseMacAddress(const std::string& text);
    // Lower-case pairs joined by ":".
    static std::string macAddressText(const MacAddress& address);

private:
    static std::optional<MacAddress> firstInterfaceMacAddress();
    static MacAddress persistedMacAddress();
};

}  // namespace hv
