/*
 * Checks the small pieces a player's identity and timing rest on: packing numbers into frames,
 * host time, and the choice of MAC address. The address tests share process-wide state in
 * NetworkUtilities, DeviceIdentity, AppState and UserDefaults, so their fixture clears the
 * configured and the found address around each test. The order of preference they pin down is the
 * configured address, then the one a connection found, then one made up and kept.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Classes/localplayer/CAHostTimeBase.h"
#include "Classes/localplayer/NetworkUtilities.h"
#include "Classes/localplayer/PacketUtilities.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Platform/Storage/UserDefaults.h"

namespace hv {
namespace {

TEST(PacketUtilitiesTest, NumbersGoBigEndianAndComeBack) {
    // The filler shows any byte written outside its place: the three numbers fill offsets 1 to 14,
    // and bytes 0 and 15 must stay 0xEE. packN2 keeps just the low 16 bits, so 0xABCD1234 leaves
    // 12 34. Reading four bytes at offset 11 gives the lower half of the eight-byte number.
    std::vector<uint8_t> buffer(16, 0xEE);
    PacketUtilities::packN2(buffer.data(), 1, 0xABCD1234);
    PacketUtilities::packN4(buffer.data(), 3, 0x01020304);
    PacketUtilities::packN8(buffer.data(), 7, 0x1122334455667788ull);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{0xEE, 0x12, 0x34, 0x01, 0x02, 0x03, 0x04, 0x11, 0x22, 0x33, 0x44, 0x55,
                                            0x66, 0x77, 0x88, 0xEE}));
    EXPECT_EQ(PacketUtilities::unpackN2(buffer.data(), 1), 0x1234u);
    EXPECT_EQ(PacketUtilities::unpackN4(buffer.data(), 11), 0x55667788u);
}

TEST(CAHostTimeBaseTest, TicksAreTheMonotonicClocksNanoseconds) {
    EXPECT_EQ(CAHostTimeBase::ConvertToNanos(123456789), 123456789u);
    EXPECT_EQ(CAHostTimeBase::ConvertFromNanos(987654321), 987654321u);
    // Ticks and nanoseconds are the same unit here, so the two readings compare directly, and the
    // later one cannot be smaller.
    uint64_t before = CAHostTimeBase::GetTheCurrentTime();
    EXPECT_LE(before, CAHostTimeBase::GetCurrentTimeInNanos());
}

// Each case starts without an address a connection found, also when the
// cases share a process.
class NetworkUtilitiesTest : public testing::Test {
protected:
    void SetUp() override { forgetFoundAddress(); }
    void TearDown() override {
        NetworkUtilities::setConfiguredMacAddress(std::nullopt);
        forgetFoundAddress();
    }
    static void forgetFoundAddress() {
        // The found address is kept under this key and DeviceIdentity has state of its own, so
        // both are cleared.
        AppState::remove(Value("MAC"));
        DeviceIdentity::resetForTesting();
    }
};

TEST_F(NetworkUtilitiesTest, MacTextIsReadStrictly) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Six pairs of hex digits in either case, parted by colons, and nothing else: too few pairs,
    // dashes, a 'g', a trailing colon and empty text are each refused.
    for (const Case& row : {Case{"00:04:20:Ab:cD:ef", true}, Case{"00:04:20:ab:cd", false},
                            Case{"00-04-20-ab-cd-ef", false}, Case{"00:04:20:ab:cd:eg", false},
                            Case{"00:04:20:ab:cd:ef:", false}, Case{"", false}}) {
        std::optional<NetworkUtilities::MacAddress> mac = NetworkUtilities::parseMacAddress(row.text);
        EXPECT_EQ(mac.has_value(), row.valid) << row.text;
        if (mac) {
            // Mixed case goes in, lower case comes out, so addresses can be compared as text.
            EXPECT_EQ(NetworkUtilities::macAddressText(*mac), "00:04:20:ab:cd:ef");
        }
    }
}

// Tests see the loopback interface alone, which has no hardware address:
// the player's address is the configured one, else one made up and kept.
TEST_F(NetworkUtilitiesTest, ThePlayersAddressIsConfiguredElseMadeUpOnceAndKept) {
    NetworkUtilities::MacAddress unused{};
    EXPECT_FALSE(NetworkUtilities::getMacAddressForAdaptor("lo", unused));
    NetworkUtilities::MacAddress configured = *NetworkUtilities::parseMacAddress("00:04:20:12:34:56");
    NetworkUtilities::setConfiguredMacAddress(configured);
    EXPECT_EQ(NetworkUtilities::playerMacAddress(), configured);
    NetworkUtilities::setConfiguredMacAddress(std::nullopt);

    NetworkUtilities::MacAddress madeUp = NetworkUtilities::playerMacAddress();
    EXPECT_NE(madeUp, NetworkUtilities::MacAddress{});
    // The mask keeps the two lowest bits of the first byte: bit 1 must be set and bit 0 clear. A
    // first byte of 0x06 passes; 0x03 and 0x04 do not.
    EXPECT_EQ(madeUp[0] & 0x03, 0x02) << "locally administered, single station";
    // Reading the defaults again before asking once more checks that the address was kept; a newly
    // made one would differ.
    UserDefaults::standard().reload();
    EXPECT_EQ(NetworkUtilities::playerMacAddress(), madeUp);
}

// The server connection finds the device's address on each connect; the
// player announces that one, unless the user gave one, which no connection
// replaces.
TEST_F(NetworkUtilitiesTest, ThePlayerAndTheServerConnectionAnnounceOneAddress) {
    DeviceIdentity::setMAC("00:1b:21:0a:0b:0c");  // as a connection finds it
    EXPECT_EQ(NetworkUtilities::macAddressText(NetworkUtilities::playerMacAddress()), "00:1b:21:0a:0b:0c");

    NetworkUtilities::setConfiguredMacAddress(NetworkUtilities::parseMacAddress("00:04:20:12:34:56"));
    // While an address is configured, one found by a connection neither shows nor is remembered.
    DeviceIdentity::setMAC("00:1b:21:0a:0b:0d");  // a later reconnection
    EXPECT_EQ(DeviceIdentity::MAC(), "00:04:20:12:34:56");
    EXPECT_EQ(NetworkUtilities::macAddressText(NetworkUtilities::playerMacAddress()), "00:04:20:12:34:56");

    // With the configured address gone, the first found one, ending in 0c, is back: neither the
    // configured address nor the one ending in 0d took its place.
    NetworkUtilities::setConfiguredMacAddress(std::nullopt);
    EXPECT_EQ(DeviceIdentity::MAC(), "00:1b:21:0a:0b:0c") << "the given address was never stored";
}

}  // namespace
}  // namespace hv
