/*
 * Checks byte for byte how HVSlimProto turns dictionaries into client payloads and server frames
 * back into dictionaries, with no connection made. The encoding tests build the expected bytes
 * from small helpers and compare whole payloads or fixed offsets; the decoding tests build a
 * frame, its four-character opcode included, and read the fields by key. Bad input has three
 * outcomes here: an exception with an exact message, an empty payload, or a result that tests
 * false. The last test covers opcode subscriptions, where the order of the calls decides the
 * results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/localplayer/HVSlimProto.h"
#include "Classes/values/NSMutableDataSlimProto.h"
#include "Platform/Foundation/Log.h"
#include "tests/localplayer/SlimProtoTestSupport.h"

namespace hv {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Taking the left side by value lets a chain of pieces grow one buffer, so an expected frame reads
// in wire order. The elements are standard vectors, so this overload is found because the tests
// sit in the same namespace, not through its arguments.
Bytes operator+(Bytes left, const Bytes& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// The most significant byte comes first: be(0x01020304, 4) is 01 02 03 04. With value 0 it also
// writes runs of zero bytes, as be(0, 8) does in the HELO.
Bytes be(uint32_t value, size_t length) { return packNumber(value, length); }

// The complete STAT dictionary a status source gives.
Value statDictionary() {
    // The numbers all differ, so two swapped fields would show in the comparison.
    return Value::dictionary({{"opcode", "STAT"},
                              {"event", "STMt"},
                              {"decodeSize", 0x01020304},
                              {"decodeFull", 5},
                              {"bytesReceivedH", 1},
                              {"bytesReceivedL", 2},
                              {"signalStrength", 80},
                              {"elapsed_jiffies", 0x11223344},
                              {"outputSize", 6},
                              {"outputFull", 7},
                              {"elapsed", 12345},
                              {"voltage", 9},
                              {"serverTimestamp", 0xCAFE}});
}

// GoogleTest builds a new fixture for each test, so capabilities and subscriptions put on the
// client in one test don't reach the next.
class SlimProtoFramesTest : public testing::Test {
protected:
    HVSlimProto client{slimHeloDictionary()};
};

TEST_F(SlimProtoFramesTest, HeloCarriesTheDictionaryAndTheCapabilities) {
    // Offsets used by later tests follow from this layout: device id and revision (2 bytes), MAC
    // (6), uuid (16), flags at 24, eight zero bytes at 26, the language at 34 and the capabilities
    // from 36. The version "7.5 r1" of the dictionary appears as "7.5-r1".
    Bytes expected = Bytes{12, 0, 0x00, 0x04, 0x20, 0xAB, 0xCD, 0xEF} +
                     Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF} +
                     be(0, 2) + be(0, 8) + bytesOf("EN") + bytesOf("Model=hovra,ModelName=Hovra,Firmware=7.5-r1");
    EXPECT_EQ(client._encode_HELO(client.heloPacket()), expected);
    // The id is the MAC in lower case, though the dictionary gives it in upper case.
    EXPECT_EQ(client.getId(), "00:04:20:ab:cd:ef");
}

TEST_F(SlimProtoFramesTest, HeloTakesTheDeviceIdAndTheReconnectFlagOnlyWhenSet) {
    struct Case {
        Value reconnect;
        uint16_t flags;
    };
    for (const Case& c : {Case{Value(), 0}, Case{Value::boolean(false), 0}, Case{Value::boolean(true), 0x4000}}) {
        // The edits go into a copy, so the next round starts again from the client's own packet.
        Value helo = client.heloPacket().copy();
        helo.setObject(c.reconnect, "reconnect");
        helo.setObject(7, "deviceID");
        Bytes payload = client._encode_HELO(helo);
        // Stops the test before bytes 24 and 25 are read from a payload too short to hold them.
        ASSERT_GT(payload.size(), 26u);
        EXPECT_EQ(payload[0], 7);
        // The flags are two big-endian bytes: 0x40 and 0x00 give 0x4000. A null and a false
        // reconnect both leave them 0.
        EXPECT_EQ(unsigned(payload[24]) << 8 | payload[25], c.flags) << c.reconnect.description();
    }
}

TEST_F(SlimProtoFramesTest, SyncGroupIsAnnouncedInTheNextHeloOnly) {
    client.setCapability("SyncgroupID", Value("1234567890"));
    // A null value makes a capability a bare name, without an equals sign.
    client.setCapability("HasDigitalOut", Value());
    // Every call encodes a new HELO, and encoding uses up the sync group. The two calls below
    // therefore differ, and an extra call before them would break the first expectation.
    auto capabilities = [&] {
        Bytes payload = client._encode_HELO(client.heloPacket());
        return std::string(payload.begin() + 36, payload.end());
    };
    EXPECT_EQ(capabilities(), "Model=hovra,ModelName=Hovra,Firmware=7.5-r1,SyncgroupID=1234567890,HasDigitalOut");
    EXPECT_EQ(capabilities(), "Model=hovra,ModelName=Hovra,Firmware=7.5-r1,HasDigitalOut");
}

TEST_F(SlimProtoFramesTest, HeloWithoutUsableAddressesIsEmpty) {
    for (const char* key : {"mac", "uuid"}) {
        Value helo = client.heloPacket().copy();
        // "zz" is neither a MAC nor a uuid. The encoder answers with an empty payload instead of
        // throwing, unlike the constructor when the key is absent.
        helo.setObject("zz", key);
        EXPECT_TRUE(client._encode_HELO(helo).empty()) << key;
    }
}

// This suite has its own name because GoogleTest doesn't allow TEST and TEST_F in one suite. The
// client is built inside the test, as its constructor is what throws.
TEST(SlimProtoClientTest, HeloDictionaryWithoutItsKeysIsAProgrammingError) {
    struct Case {
        const char* key;
        const char* message;
    };
    for (const Case& c : {Case{"version", "HVSlimProto:init - no version in heloPacket"},
                          Case{"mac", "HVSlimProto:init - no mac string in heloPacket"},
                          Case{"uuid", "HVSlimProto:init - no uuid in heloPacket"},
                          Case{"model", "HVSlimProto:init - no model in heloPacket"},
                          Case{"modelName", "HVSlimProto:init - no modelName in heloPacket"}}) {
        Value helo = slimHeloDictionary();
        helo.removeObjectForKey(Value(c.key));
        try {
            HVSlimProto client(helo);
            // Reached only if the constructor accepts the incomplete dictionary; without it such a
            // case would pass unnoticed.
            ADD_FAILURE() << c.key;
        } catch (const SlimProtoException& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(SlimProtoFramesTest, StatHasItsFixedLayout) {
    // The one elapsed value of 12345 ms fills two fields: whole seconds (12) before the voltage
    // and the full milliseconds after it. The pieces add up to 51 bytes.
    Bytes expected = bytesOf("STMt") + be(0, 3) + be(0x01020304, 4) + be(5, 4) + be(1, 4) + be(2, 4) + be(80, 2) +
                     be(0x11223344, 4) + be(6, 4) + be(7, 4) + be(12, 4) + be(9, 2) + be(12345, 4) + be(0xCAFE, 4);
    EXPECT_EQ(HVSlimProto::_encode_STAT(statDictionary()), expected);
    EXPECT_EQ(expected.size(), HVSlimProto::kStatPayloadSize);

    // Without signal strength, voltage and server timestamp.
    Value plain = statDictionary();
    for (const char* key : {"signalStrength", "voltage", "serverTimestamp"}) plain.removeObjectForKey(Value(key));
    Bytes payload = HVSlimProto::_encode_STAT(plain);
    // Signal strength sits at 23, after the event (4), three zero bytes and four 4-byte numbers.
    // Its default is 0xFFFF, while voltage at 41 and the closing timestamp default to 0.
    EXPECT_EQ(Bytes(payload.begin() + 23, payload.begin() + 25), be(0xFFFF, 2));
    EXPECT_EQ(Bytes(payload.begin() + 41, payload.begin() + 43), be(0, 2));
    EXPECT_EQ(Bytes(payload.end() - 4, payload.end()), be(0, 4));
}

TEST_F(SlimProtoFramesTest, StatWithoutItsFieldsIsAProgrammingError) {
    struct Case {
        const char* key;
        Value value;
        const char* message;
    };
    // A null value counts as missing, and an event must have exactly four characters. Voltage may
    // be left out, but a value that is present must be a number. Messages are compared character
    // for character, so a changed text must change here too.
    for (const Case& c : {Case{"event", Value(), "SlimProto:_encode_STAT event missing or wrong size"},
                          Case{"event", Value("STM"), "SlimProto:_encode_STAT event missing or wrong size"},
                          Case{"decodeSize", Value(), "SlimProto:_encode_STAT missing decodeSize"},
                          Case{"bytesReceivedL", Value(), "SlimProto:_encode_STAT missing bytesReceivedL"},
                          Case{"elapsed_jiffies", Value(), "SlimProto:_encode_STAT missing elapsed_jiffied"},
                          Case{"elapsed", Value(), "SlimProto:_encode_STAT missing elapsed"},
                          Case{"voltage", Value("x"), "SlimProto:_encode_STAT voltage is not a number"}}) {
        Value stat = statDictionary();
        stat.setObject(c.value, c.key);
        try {
            HVSlimProto::_encode_STAT(stat);
            ADD_FAILURE() << c.key;
        } catch (const SlimProtoException& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// The client answers frames before any controller is attached, so its own
// status must always encode.
TEST_F(SlimProtoFramesTest, DefaultStatusAlwaysEncodes) {
    for (const Value& timestamp : {Value(), Value(77)}) {
        Value status = client.statusPacketCallback().executeStatusCallbackForEvent(Value("audg"), timestamp);
        Bytes payload;
        // The payload is declared outside because the macro puts its statement in a block of its
        // own; a variable declared there would be gone by the next line.
        ASSERT_NO_THROW(payload = HVSlimProto::_encode_STAT(status));
        EXPECT_EQ(payload.size(), HVSlimProto::kStatPayloadSize);
        EXPECT_EQ(std::string(payload.begin(), payload.begin() + 4), "audg");
        EXPECT_EQ(Bytes(payload.begin() + 7, payload.begin() + 11), be(10000, 4));
        // The timestamp passed to the callback comes back as the last four bytes: 77 in one round,
        // and 0 for the null value.
        EXPECT_EQ(Bytes(payload.end() - 4, payload.end()), be(timestamp.unsignedIntValue(), 4));
    }
}

TEST_F(SlimProtoFramesTest, OtherClientFrames) {
    EXPECT_EQ(client.encode("DSCO", Value::dictionary({{"reason", 2}})), (Bytes{2}));
    EXPECT_EQ(client.encode("RESP", Value::dictionary({{"headers", Value::data(bytesOf("HTTP/1.0 200 OK\r\n\r\n"))}})),
              bytesOf("HTTP/1.0 200 OK\r\n\r\n"));
    Value infrared =
        Value::dictionary({{"jiffies", 0x01020304}, {"format", 1}, {"noBits", 32}, {"code", 0x768900FF}});
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces. The opcode is padded with spaces to four characters.
    EXPECT_EQ(client.encode("IR  ", infrared), (be(0x01020304, 4) + Bytes{1, 32} + be(0x768900FF, 4)));
    // An opcode without an encoder gives a result that tests false, whereas a known opcode with a
    // missing or wrongly typed field throws.
    EXPECT_FALSE(client.encode("BYE!", Value::dictionary()));
    EXPECT_THROW(client.encode("DSCO", Value::dictionary()), SlimProtoException);
    EXPECT_THROW(client.encode("RESP", Value::dictionary({{"headers", "text"}})), SlimProtoException);
}

// ---- server frames ----

TEST(SlimProtoDecodeTest, GainFramesOldAndNew) {
    Bytes old = bytesOf("audg") + be(0x40, 4) + be(0x20, 4);
    Value decoded = HVSlimProto::decode("audg", old);
    // The 12-byte form carries only the old gains, which are scaled up by 9 bits: 0x40 becomes
    // 0x8000. Fields of the longer form stay absent rather than 0.
    EXPECT_EQ(decoded["gainL"].longLongValue(), 0x40 << 9);
    EXPECT_EQ(decoded["gainR"].longLongValue(), 0x20 << 9);
    EXPECT_FALSE(decoded["fixedDigital"]);
    EXPECT_FALSE(decoded["sequenceNumber"]);

    // The longer form keeps the old gains in place and appends two flag bytes, two new gains and a
    // sequence number: 12 + 2 + 12 = 26 bytes. The new gains then win and are taken unshifted.
    Bytes full = old + Bytes{1, 0xFF} + be(0x10000, 4) + be(0x8000, 4) + be(42, 4);
    ASSERT_EQ(full.size(), 26u);
    decoded = HVSlimProto::decode("audg", full);
    EXPECT_EQ(decoded["gainL"].longLongValue(), 0x10000);
    EXPECT_EQ(decoded["gainR"].longLongValue(), 0x8000);
    EXPECT_EQ(decoded["fixedDigital"].intValue(), 1);
    EXPECT_EQ(decoded["preampAtten"].intValue(), 0xFF);
    EXPECT_EQ(decoded["sequenceNumber"].intValue(), 42);
}

TEST(SlimProtoDecodeTest, StreamCommandFields) {
    std::string request = "GET /stream.mp3?player=00:04:20:ab:cd:ef HTTP/1.0\r\n\r\n";
    // The fixed part is 28 bytes, opcode included, and the request text starts right after it.
    // Most one-byte options are characters and decode to their character codes, so '1' is not 1;
    // threshold, transition period, flags and output threshold are plain numbers.
    Bytes frame = bytesOf("strm") + bytesOf("s1m1321") + Bytes{200, '0', 3, '2', 0x03, 7, 0} + be(0x12345678, 4) +
                  be(9000, 2) + be(0xC0A8010A, 4) + bytesOf(request);
    Value strm = HVSlimProto::decode("strm", frame);
    EXPECT_EQ(strm["command"].intValue(), 's');
    EXPECT_EQ(strm["autostart"].intValue(), '1');
    EXPECT_EQ(strm["mode"].intValue(), 'm');
    EXPECT_EQ(strm["pcmSampleSize"].intValue(), '1');
    EXPECT_EQ(strm["pcmSampleRate"].intValue(), '3');
    EXPECT_EQ(strm["pcmChannels"].intValue(), '2');
    EXPECT_EQ(strm["pcmEndianness"].intValue(), '1');
    EXPECT_EQ(strm["threshold"].intValue(), 200);
    EXPECT_EQ(strm["spdifEnable"].string(), "0");
    EXPECT_EQ(strm["transitionPeriod"].intValue(), 3);
    EXPECT_EQ(strm["transitionType"].intValue(), '2');
    EXPECT_EQ(strm["flags"].intValue(), 3);
    EXPECT_EQ(strm["outputThreshold"].intValue(), 7);
    EXPECT_EQ(strm["replayGain"].longLongValue(), 0x12345678);
    EXPECT_EQ(strm["serverPort"].intValue(), 9000);
    // The address has its top bit set, so it is read as a 64-bit number; sign extension from 32
    // bits would make it negative and fail here.
    EXPECT_EQ(strm["serverIp"].longLongValue(), 0xC0A8010A);
    EXPECT_EQ(strm["header"].bytes(), bytesOf(request));

    // A request longer than 1024 bytes is cut; a frame shorter than its
    // fixed part reads the missing fields as 0.
    Bytes longFrame = Bytes(frame.begin(), frame.begin() + 28) + Bytes(2000, 'x');
    EXPECT_EQ(HVSlimProto::decode("strm", longFrame)["header"].count(), 1024u);
    Value shortStrm = HVSlimProto::decode("strm", bytesOf("strmq"));
    EXPECT_EQ(shortStrm["command"].intValue(), 'q');
    EXPECT_EQ(shortStrm["serverPort"].intValue(), 0);
    EXPECT_EQ(shortStrm["header"].count(), 0u);
}

TEST(SlimProtoDecodeTest, OtherServerFrames) {
    // The sync group's ten characters follow the address at once.
    Value serv = HVSlimProto::decode("serv", bytesOf("serv") + be(0x7F000001, 4) + bytesOf("1234567890xyz"));
    EXPECT_EQ(serv["serverip"].longLongValue(), 0x7F000001);
    EXPECT_EQ(serv["syncgroupid"].string(), "1234567890");
    // A group shorter than ten characters is returned as far as it goes.
    EXPECT_EQ(HVSlimProto::decode("serv", bytesOf("serv") + be(1, 4) + bytesOf("abc"))["syncgroupid"].string(), "abc");

    // The two-byte guid_len tells how many bytes of guid follow, here 4 for "abcd".
    Value cont = HVSlimProto::decode("cont", bytesOf("cont") + be(8192, 4) + Bytes{1} + be(4, 2) + bytesOf("abcd"));
    EXPECT_EQ(cont["icyMetaInterval"].intValue(), 8192);
    EXPECT_EQ(cont["loop"].intValue(), 1);
    EXPECT_EQ(cont["guid_len"].intValue(), 4);
    EXPECT_EQ(cont["guid"].string(), "abcd");

    // The enable value comes from the second byte after the opcode; the first is 1 here, so
    // reading the wrong one would show.
    EXPECT_EQ(HVSlimProto::decode("aude", bytesOf("aude") + Bytes{1, 0})["enable"].intValue(), 0);
    EXPECT_TRUE(HVSlimProto::decode("dsco", bytesOf("dsco")).isDictionary());

    LogCapture log;
    EXPECT_FALSE(HVSlimProto::decode("http", bytesOf("http")));
    EXPECT_FALSE(HVSlimProto::decode("vfdc", bytesOf("vfdc")));
}

TEST_F(SlimProtoFramesTest, UnsubscribingRemovesTheTargetsFirstRecordWhateverItsAction) {
    int first = 0, second = 0, other = 0;
    // Only the addresses of these two variables matter: they serve as the identities of the
    // subscribers.
    int target;
    int otherTarget;
    client.subscribeToOpcode("grfe", HVSPOpcodeFunction(&target, "a:", [&](const Value&) { return ++first > 0; }));
    client.subscribeToOpcode("grfe", HVSPOpcodeFunction(&otherTarget, "c:", [&](const Value&) { return ++other > 0; }));
    client.subscribeToOpcode("grfe", HVSPOpcodeFunction(&target, "b:", [&](const Value&) { return ++second > 0; }));

    // The action name is not compared, so this removes the "a:" record. The later call with "a:"
    // then takes the "b:" record, and the call with "b:" finds nothing left. The other target's
    // record, subscribed between them, is untouched until the last line.
    EXPECT_TRUE(client.unSubscribeToOpcode("grfe", &target, "neverSubscribed:"));
    EXPECT_FALSE(client.unSubscribeToOpcode("grfb", &target, "a:"));
    // An address that never subscribed matches nothing, even with an opcode and action that are in
    // use.
    EXPECT_FALSE(client.unSubscribeToOpcode("grfe", &first, "a:"));
    EXPECT_TRUE(client.unSubscribeToOpcode("grfe", &target, "a:"));
    EXPECT_FALSE(client.unSubscribeToOpcode("grfe", &target, "b:"));
    EXPECT_TRUE(client.unSubscribeToOpcode("grfe", &otherTarget, "c:"));
}

}  // namespace
}  // namespace hv
