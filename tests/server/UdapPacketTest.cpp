// UDAP packets as bytes: what is built goes out byte for byte as receivers
// expect it; what arrives is read field by field, and never beyond its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/server/HVUDAP.h"
#include "Classes/values/NSMutableDataSlimProto.h"
#include "Classes/appstate/AppDelegate.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Platform/Foundation/Log.h"
#include "tests/server/UdapTestSupport.h"

namespace hv {
namespace {

using namespace udap_test;

// Builds one configuration item: offset and length as two bytes each, high byte first, then the
// value. The length's high byte is fixed at zero, so values must stay within 255 bytes. item(71,
// {0, 0, 0, 1}) gives 00 47 00 04 00 00 00 01.
Bytes item(uint16_t offset, const Bytes& value) {
    return Bytes{uint8_t(offset >> 8), uint8_t(offset), 0x00, uint8_t(value.size())} + value;
}

class UdapPacketTest : public testing::Test {
protected:
    void SetUp() override {
        AppDelegate::resetClassStateForTesting();
        // Built packets carry this MAC as their source address, so the expected bytes below depend
        // on it.
        DeviceIdentity::setMAC("00:04:20:aa:bb:cc");
    }
};

// ---- built packets ----

TEST_F(UdapPacketTest, RequestsCarryTheFixedHeaderAndTheirMethod) {
    // For every receiver: broadcast flag 1 and six zero bytes; for one: its MAC.
    Bytes advancedDiscover = {0x01, 0x01, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x04, 0x20, 0xAA,
                              0xBB, 0xCC, 0x00, 0x01, 0xC0, 0x01, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x09};
    // The 27 bytes are, in order: destination type (2) and address (6), source type (2) and
    // address (6), sequence number (2), UDAP type (2), flag (1), class (4) and method code (2).
    // The parser tests further down cut the header at these same boundaries.
    EXPECT_EQ(HVUDAP::createAdvancedDiscover("", 1), advancedDiscover);
    // 0xFFFF fills both bytes of the sequence number, so a lost high byte would show.
    EXPECT_EQ(HVUDAP::createDiscover("", 0xFFFF), request({}, 0xFFFF, 1));
    EXPECT_EQ(HVUDAP::createGetUUID("02:00:00:0a:0b:0c", 1), request(kReceiverMAC, 1, 11));
}

TEST_F(UdapPacketTest, SetDataToAnAccountServiceMatchesTheWire) {
    Value params = Value::dictionary({{"server_address", Value::data(packNumber(1, 4))},
                                      {"slimserver_address", Value::data(HVUDAP::parseIP("0.0.0.1"))}});
    // Compares the whole packet. The other SetData tests look only from byte 59 on, so a change in
    // the 32 bytes between header and item count shows up here alone.
    EXPECT_EQ(HVUDAP::createSetData("02:00:00:0A:0B:0C", 1, params), accountServiceSetData());
}

TEST_F(UdapPacketTest, SetDataValuesFillTheirFieldExactly) {
    struct Case {
        const char* name;
        Value value;
        Bytes item;  // offset, length and value as written
    };
    // Each value is written at the full length of its field: short ones are filled up with zeros
    // on the right, so "box" in the 33 bytes of hostname is followed by 30 zeros. The receiver
    // thus gets no leftover of an earlier, longer value.
    const Case cases[] = {
        {"lan_ip_mode", Value::data(Bytes{0x01}), {0x00, 0x04, 0x00, 0x01, 0x01}},
        {"lan_gateway", Value::data(Bytes{0xC0, 0xA8}), {0x00, 0x0D, 0x00, 0x04, 0xC0, 0xA8, 0x00, 0x00}},
        {"hostname", Value::data(Bytes{'b', 'o', 'x'}),
         Bytes{0x00, 0x11, 0x00, 0x21, 'b', 'o', 'x'} + repeated(0, 30)},
        // Too long for the field, or not data at all: zeros.
        {"server_address", Value::data(Bytes{1, 2, 3, 4, 5}), {0x00, 0x47, 0x00, 0x04, 0, 0, 0, 0}},
        {"slimserver_address", Value("10.0.0.2"), {0x00, 0x4F, 0x00, 0x04, 0, 0, 0, 0}},
        {"wpa_psk", Value(42), Bytes{0x01, 0x16, 0x00, 0x40} + repeated(0, 64)},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        Value params = Value::dictionary();
        params.setObject(entry.value, Value(entry.name));
        Bytes packet = HVUDAP::createSetData("02:00:00:0A:0B:0C", 1, params);
        // The ranges below start at bytes 59 and 61; on a shorter packet those iterators would be
        // invalid, so the test has to stop here.
        ASSERT_GE(packet.size(), 61u);
        // The item count, in two bytes after 27 of header and 32 more; the items follow from byte
        // 61.
        EXPECT_EQ(Bytes(packet.begin() + 59, packet.begin() + 61), (Bytes{0x00, 0x01}));
        EXPECT_EQ(Bytes(packet.begin() + 61, packet.end()), entry.item);
    }
}

TEST_F(UdapPacketTest, SetDataLeavesOutNamesThatAreNoField) {
    LogCapture log;
    Value params = Value::dictionary({{"server_address", Value::data(packNumber(0, 4))},
                                      {"volume", Value::data(Bytes{0x10})}});
    Bytes packet = HVUDAP::createSetData("02:00:00:0A:0B:0C", 1, params);
    // One item of 8 bytes: offset, length and a four-byte value. The count has to leave out the
    // unknown name as well, or a receiver would look for a second item.
    ASSERT_EQ(packet.size(), 27u + 32 + 2 + 8);
    EXPECT_EQ(Bytes(packet.begin() + 59, packet.end()), (Bytes{0x00, 0x01, 0x00, 0x47, 0x00, 0x04, 0, 0, 0, 0}));
    EXPECT_TRUE(log.contains("volume"));
}

TEST_F(UdapPacketTest, NoPacketForADestinationThatIsNoMAC) {
    // Sent with zeros for a destination, it would reach every receiver.
    LogCapture log;
    // One part too few, a plain word, one part too many, and an IP address in place of a MAC.
    for (const char* destination : {"02:00:00:0A:0B", "receiver", "02:00:00:0A:0B:0C:0D", "192.168.1.10"}) {
        SCOPED_TRACE(destination);
        // Refusal shows as an empty packet, even when there are no parameters to write.
        EXPECT_TRUE(HVUDAP::createSetData(destination, 1, Value::dictionary()).empty());
        EXPECT_TRUE(HVUDAP::createGetUUID(destination, 1).empty());
    }
}

TEST_F(UdapPacketTest, ParseIPTakesExactlyFourDecimalParts) {
    const std::pair<const char*, Bytes> cases[] = {
        {"192.168.1.10", {192, 168, 1, 10}},
        {"0.0.0.1", {0, 0, 0, 1}},
        {"255.255.255.255", {255, 255, 255, 255}},
        {"10.0.0", {0, 0, 0, 0}},
        {"10.0.0.1.5", {0, 0, 0, 0}},
        {"10.0.0.256", {0, 0, 0, 0}},
        {"10.0..1", {0, 0, 0, 0}},
        {"10.0.0.1x", {0, 0, 0, 0}},
        {" 10.0.0.1", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(HVUDAP::parseIP(text), bytes) << text;
}

// ---- received packets ----

struct ParseCase {
    const char* name;
    Bytes packet;
    // Other top-level keys go unchecked unless listed as absent, but a nested dictionary such as
    // ucp is compared as one value.
    Value expected;                  // these fields with these values
    std::vector<std::string> absent;  // and none of these
    // Text the log must contain; null means that parsing must log nothing at all.
    const char* logLine = nullptr;
};

// One table serves two tests: the first checks each packet's result, the second parses every
// shorter prefix of it. Method 0x0109 is there because its low byte alone would look like
// adv_discover, 9. Address type 0 is accepted for a destination and given as plain hex, but for a
// source it is logged as unknown, which is why the empty datagram expects a log line.
std::vector<ParseCase> parseCases() {
    // Cut at 23, 26 and 13 bytes below. The class is given as far as it arrived, "0001" from two
    // of its four bytes; half a method code counts as 0, and a source with three of its six bytes
    // is left out. With the first byte set to 1 the type reads 0x0101, yet the address is still
    // taken as a MAC.
    Bytes discovery = header(9);
    // A valid field list: code, length and text for each field. It also follows headers whose
    // fields must not be read, those of requests and of methods without a name, so that a missing
    // ucp there is due to the header and not to a lack of data.
    Bytes waiting = field(2, "Kitchen") + field(3, "baby") + field(11, "7") + field(12, "wait_slimserver");
    // Cut data is treated by kind. A discovery text keeps what arrived, "Ki" of an announced 16
    // bytes, while a UUID or configuration item that is not complete is dropped. A configuration
    // count is only an upper limit: 0xFFFF with one whole item gives that item. The item at offset
    // 0 matches no named field, and its length is used to step over it to the next.
    return {
        {"discovery reply",
         header(9) + waiting,
         Value::dictionary({{"destType", 1},
                            {"dest", "00:04:20:AA:BB:CC"},
                            {"sourceType", 1},
                            {"source", "02:00:00:0A:0B:0C"},
                            {"seqno", 5},
                            {"udapType", 0xC001},
                            {"udapFlag", 0},
                            {"uapClass", "00010001"},
                            {"uapMethodId", 9},
                            {"uapMethod", "adv_discover"},
                            {"ucp", Value::dictionary({{"name", "Kitchen"},
                                                       {"type", "baby"},
                                                       {"device_id", "7"},
                                                       {"device_status", "wait_slimserver"}})}}),
         {"uuid", "data"}},
        {"plain discovery and get_ip replies read the same fields",
         header(2) + field(5, "10.0.0.9"),
         Value::dictionary({{"uapMethod", "get_ip"}, {"ucp", Value::dictionary({{"ip_addr", "10.0.0.9"}})}}),
         {}},
        {"codes without a name and texts that are no UTF-8 are left out",
         header(9) + field(0, "a") + field(8, "b") + field(14, "c") + field(200, "d") + field(2, "\xff\xfe") +
             field(3, "fab4"),
         Value::dictionary({{"ucp", Value::dictionary({{"type", "fab4"}})}}),
         {}},
        {"a value is cut at the end of the datagram",
         header(9) + field(3, "baby") + Bytes{0x02, 0x10, 'K', 'i'},
         Value::dictionary({{"ucp", Value::dictionary({{"type", "baby"}, {"name", "Ki"}})}}),
         {}},
        {"a field without its length byte ends the list",
         header(9) + field(3, "baby") + Bytes{0x02},
         Value::dictionary({{"ucp", Value::dictionary({{"type", "baby"}})}}),
         {}},
        {"UUID reply",
         header(11) + Bytes{0x00, 0x10, 0x00} + kUUID,
         Value::dictionary({{"uapMethod", "get_uuid"}, {"uuid", "B16B7AC355404B0E9C37210F6D5E4892"}}),
         {"ucp"}},
        {"UUID reply shorter than its length", header(11) + Bytes{0x00, 0x10, 0x00} + prefix(kUUID, 8),
         Value::dictionary({{"uapMethod", "get_uuid"}}), {"uuid"}},
        {"configuration reply: fields by offset and length, others skipped",
         header(5) + Bytes{0x00, 0x03} + item(71, {0, 0, 0, 1}) + item(0, {9, 9}) + item(79, {10, 0, 0, 2}),
         Value::dictionary({{"uapMethod", "get_data"},
                            {"data", Value::dictionary({{"server_address", Value::data(Bytes{0, 0, 0, 1})},
                                                        {"slimserver_address", Value::data(Bytes{10, 0, 0, 2})}})}}),
         {}},
        {"configuration reply: an item running past the end ends it",
         header(5) + Bytes{0x00, 0x02} + item(71, {0, 0, 0, 1}) + Bytes{0x00, 0x4F, 0x00, 0x04, 0x0A},
         Value::dictionary({{"data", Value::dictionary({{"server_address", Value::data(Bytes{0, 0, 0, 1})}})}}),
         {}},
        {"configuration reply: a count beyond its items",
         header(5) + Bytes{0xFF, 0xFF} + item(71, {0, 0, 0, 1}) + Bytes{0x00},
         Value::dictionary({{"data", Value::dictionary({{"server_address", Value::data(Bytes{0, 0, 0, 1})}})}}),
         {}},
        {"a request carries no reply fields", header(9, 1) + waiting,
         Value::dictionary({{"udapFlag", 1}, {"uapMethod", "adv_discover"}}), {"ucp"}},
        {"a method without a name", header(10) + waiting, Value::dictionary({{"uapMethodId", 10}}),
         {"uapMethod", "ucp"}},
        {"a method beyond the table", header(0x0109) + waiting, Value::dictionary({{"uapMethodId", 0x0109}}),
         {"uapMethod", "ucp"}},
        {"unknown destination address type", header(9, 0, 7) + waiting,
         Value::dictionary({{"destType", 7}, {"source", "02:00:00:0A:0B:0C"}}), {"dest"},
         "UDAP Error: unknown address type: 7"},
        {"unknown source address type", header(9, 0, 1, 9) + waiting, Value::dictionary({{"sourceType", 9}}),
         {"source"}, "UDAP Error: unknown address type: 9"},
        {"IPv4 addresses", header(9, 0, 2, 2),
         Value::dictionary({{"dest", "0.4.32.170"}, {"sourceType", 2}, {"source", "2.0.0.10"}}), {}},
        {"a raw destination is plain hex", header(9, 0, 0), Value::dictionary({{"dest", "000420aabbcc"}}), {}},
        {"the destination's broadcast flag", Bytes{0x01} + Bytes(discovery.begin() + 1, discovery.end()),
         Value::dictionary({{"destType", 0x0101}, {"dest", "00:04:20:AA:BB:CC"}}), {}},
        {"empty datagram", {},
         Value::dictionary({{"destType", 0}, {"sourceType", 0}, {"seqno", 0}, {"uapClass", ""}, {"uapMethodId", 0}}),
         {"source", "uapMethod", "ucp"}, "UDAP Error: unknown address type: 0"},
        {"header cut inside the class", prefix(discovery, 23),
         Value::dictionary({{"source", "02:00:00:0A:0B:0C"}, {"uapClass", "0001"}, {"uapMethodId", 0}}),
         {"uapMethod", "ucp"}},
        {"header cut inside the method code", prefix(discovery, 26),
         Value::dictionary({{"uapMethodId", 0}}), {"uapMethod", "ucp"}},
        {"header cut inside the source", prefix(discovery, 13),
         Value::dictionary({{"sourceType", 1}, {"dest", "00:04:20:AA:BB:CC"}}), {"source"}},
    };
}

TEST_F(UdapPacketTest, ReceivedPacketsAreReadFieldByField) {
    for (const ParseCase& entry : parseCases()) {
        SCOPED_TRACE(entry.name);
        // A new capture for each packet, so that lines logged for one do not count for the next.
        LogCapture log;
        // A copy of exactly the datagram's size, so a read beyond it is caught.
        Bytes datagram = entry.packet;
        Value parsed = HVUDAP::parseUdap(datagram);
        for (const auto& [key, value] : entry.expected.entries())
            EXPECT_EQ(parsed[key.str()], value) << key.str() << ": " << parsed[key.str()].description();
        for (const std::string& key : entry.absent) EXPECT_FALSE(parsed[key]) << key;
        if (entry.logLine) {
            EXPECT_TRUE(log.contains(entry.logLine));
        } else {
            // Packets cut short or with unknown codes must pass without a log line too, unless
            // their case names one.
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST_F(UdapPacketTest, EveryTruncationReadsOnlyWhatIsThere) {
    // Its lines are not checked, since prefixes that end before the source type may log an unknown
    // address type.
    LogCapture quiet;
    for (const ParseCase& entry : parseCases()) {
        // Runs from the empty datagram up to and including the whole packet.
        for (size_t length = 0; length <= entry.packet.size(); ++length) {
            SCOPED_TRACE(std::string(entry.name) + ", first " + std::to_string(length) + " bytes");
            Bytes datagram = prefix(entry.packet, length);
            Value parsed = HVUDAP::parseUdap(datagram);
            // The method is known only once both bytes of its code arrived.
            if (length < HVUDAP::kHeaderLength) {
                // With 26 bytes only the first half of the code is there, and it must not be
                // looked up as if it were whole.
                EXPECT_FALSE(parsed["uapMethod"]);
            }
            if (Value ucp = parsed["ucp"]) {
                // A loose bound, the length of the whole prefix and not of what follows the
                // field's start; the exact texts are checked in the test above.
                for (const auto& [key, value] : ucp.entries()) EXPECT_LE(value.str().size(), length);
            }
        }
    }
}

}  // namespace
}  // namespace hv
