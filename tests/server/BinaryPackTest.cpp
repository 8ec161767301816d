/*
 * Checks the functions that turn byte buffers into numbers, texts and addresses and back, together
 * with the dictionary joining helpers and the millisecond tick counter. The tests share no
 * fixture; they feed small literal inputs and compare exact bytes or text. Numeric and hex reads
 * that run past the end give zeros or shortened output, while the MAC, IP and UUID conversions
 * give nil unless the bytes they need are present.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "Classes/values/NSDataSlimProto.h"
#include "Classes/values/NSDateSqueezePlay.h"
#include "Classes/values/NSDictionarySlimProto.h"
#include "Classes/values/NSMutableDataSlimProto.h"
#include "Classes/values/NSStringSlimProto.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"

namespace hv {
namespace {

using Bytes = std::vector<uint8_t>;
// Adding even 1 to this wraps to 0, so a bounds check that sums position and length would wrongly
// accept it.
constexpr size_t huge = std::numeric_limits<size_t>::max();

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(BinaryPackTest, NumbersReadBigEndianAndZeroPastTheEnd) {
    Bytes packet = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xAB};
    struct Case {
        size_t position, length;
        uint32_t expected;
    };
    // With a length above four the last four bytes win: {0, 6} covers 01 to 06 and keeps 03040506.
    // Bytes past the end count as zeros in their place, so {8, 3} gives 09AB00 and {2, huge} ends
    // in nothing but zeros.
    const Case cases[] = {
        {0, 1, 0x01},         {0, 2, 0x0102},       {6, 4, 0x070809AB},
        {9, 2, 0xAB00},       {10, 1, 0},           {huge, 4, 0},
        {0, 6, 0x03040506},   {8, 3, 0x09AB00},     {0, 0, 0},
        {huge - 1, 3, 0},     {2, huge, 0},         {0, 10, 0x070809AB},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unpackNumberFromPosition(packet, c.position, c.length), c.expected)
            << c.position << "+" << c.length;
    }
    Value number = unpackNSNumberAsIntFromPosition(packet, 8, 2);
    EXPECT_TRUE(number.isNumber());
    EXPECT_EQ(number.longLongValue(), 0x09AB);
    // Four FF bytes must come out as 4294967295, not -1: the widening carries no sign.
    EXPECT_EQ(unpackNSNumberAsIntFromPosition(Bytes{0xFF, 0xFF, 0xFF, 0xFF}, 0, 4).longLongValue(), 0xFFFFFFFFll);
}

TEST(BinaryPackTest, TextsAreCutAtTheEndAndNilWhenNotUtf8) {
    Bytes packet = bytesOf("name\xC3\xA4!");
    EXPECT_EQ(unpackStringFromPosition(packet, 0, 4).string(), "name");
    EXPECT_EQ(unpackStringFromPosition(packet, 4).string(), "\xC3\xA4!");
    EXPECT_EQ(unpackStringFromPosition(packet, 4, 100).string(), "\xC3\xA4!");
    EXPECT_EQ(unpackStringFromPosition(packet, 2, huge).string(), "me\xC3\xA4!");
    // A position at or past the end gives an empty string, which a caller can tell from the nil
    // returned for invalid UTF-8.
    for (size_t position : {packet.size(), packet.size() + 5, huge}) {
        Value text = unpackStringFromPosition(packet, position, 3);
        EXPECT_TRUE(text.isString() && text.string().empty()) << position;
    }
    // A field that cuts a character in two, or bytes that are not text at all.
    EXPECT_TRUE(unpackStringFromPosition(packet, 0, 5).isNil());
    EXPECT_TRUE(unpackStringFromPosition(packet, 5).isNil());
    EXPECT_TRUE(unpackStringFromPosition(Bytes{0xFF, 'a'}, 0).isNil());

    EXPECT_EQ(unpackHexStringFromPosition(Bytes{0x0A, 0xBC, 0xFF}, 1), "bcff");
    EXPECT_EQ(unpackHexStringFromPosition(Bytes{0x0A, 0xBC, 0xFF}, 0, 2), "0abc");
    EXPECT_EQ(unpackHexStringFromPosition(Bytes{0x0A, 0xBC, 0xFF}, 2, 9), "ff");
    EXPECT_EQ(unpackHexStringFromPosition(Bytes{0x0A}, huge, huge), "");
}

TEST(BinaryPackTest, NumbersPackBigEndianToTheLength) {
    struct Case {
        uint32_t number;
        size_t length;
        Bytes expected;
    };
    // A short length keeps the low bytes: 300 is 0x012C, so one byte holds 2C. Beyond four bytes
    // the front is filled with zeros.
    const Case cases[] = {
        {0xC001, 2, {0xC0, 0x01}},
        {0xC001, 4, {0x00, 0x00, 0xC0, 0x01}},
        {300, 1, {0x2C}},
        {0xDEADBEEF, 6, {0, 0, 0xDE, 0xAD, 0xBE, 0xEF}},
        {7, 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(packNumber(c.number, c.length), c.expected) << c.number << "/" << c.length;
        Bytes data = {0x99};
        EXPECT_EQ(&appendPackedNumber(data, c.number, c.length), &data);
        Bytes expected = {0x99};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(data, expected);
    }
}

TEST(BinaryPackTest, PackedNumberValuesTakeNumbersAndTextsOnly) {
    struct Case {
        Value number;
        Bytes expected;
    };
    const Case cases[] = {
        {Value(0x0102), {0x01, 0x02}},
        {Value::boolean(true), {0x00, 0x01}},
        {Value("4294967296"), {0x00, 0x01}},
        {Value("-1"), {0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        Bytes data;
        EXPECT_TRUE(appendPackedNSNumberAsInt(data, c.number, 2)) << c.number.description();
        EXPECT_EQ(data, c.expected) << c.number.description();
    }
    // A refused value must leave the buffer as it was, with no half-written bytes, and say so in
    // the log.
    for (const Value& wrong : {Value(), Value::null(), Value::array({1}), Value::data(Bytes{1})}) {
        LogCapture log;
        Bytes data = {0x42};
        EXPECT_FALSE(appendPackedNSNumberAsInt(data, wrong, 2)) << wrong.description();
        EXPECT_EQ(data, Bytes{0x42});
        EXPECT_TRUE(log.contains("NSMutableData:appendPackedNSNumberAsInt invalid param"));
    }
}

TEST(BinaryPackTest, StringsAppendWithOrWithoutTerminator) {
    Bytes data = {1};
    appendString(appendString(data, "HELO", true), "ab");
    EXPECT_EQ(data, (Bytes{1, 'H', 'E', 'L', 'O', 0, 'a', 'b'}));
}

TEST(BinaryPackTest, AddressTextsNeedEveryByteTheyRead) {
    // Seven bytes: offset 1 leaves exactly the six a MAC address needs, offset 2 leaves five and
    // so gives nil.
    Value mac = Value::data(Bytes{0xFF, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F});
    EXPECT_EQ(stringWithMACData(mac, 1).string(), "0A:1B:2C:3D:4E:5F");
    EXPECT_EQ(stringWithMACData(mac).string(), "FF:0A:1B:2C:3D:4E");
    EXPECT_TRUE(stringWithMACData(mac, 2).isNil());

    Value ip = Value::data(Bytes{0xC0, 0xA8, 0x01, 0x0A});
    EXPECT_EQ(stringWithIPData(ip).string(), "192.168.1.10");
    EXPECT_TRUE(stringWithIPData(Value::data(Bytes{0xC0, 0xA8, 0x01})).isNil());
    EXPECT_TRUE(stringWithIPData(ip, huge).isNil());

    Bytes uuidBytes;
    // Multiplying by 17 repeats a hex digit, up to FF at 15. The last two products wrap in a byte:
    // 272 becomes 10, 289 becomes 21.
    for (int i = 0; i < 18; ++i) uuidBytes.push_back(uint8_t(i * 17));
    Value uuid = Value::data(uuidBytes);
    EXPECT_EQ(stringWithUUIDData(uuid).string(), "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(stringWithUUIDData(uuid, 2).string(), "2233445566778899AABBCCDDEEFF1021");
    EXPECT_EQ(stringWithUUIDData(uuid, 16, 2).string(), "1021");
    EXPECT_TRUE(stringWithUUIDData(uuid, 3).isNil());
    EXPECT_TRUE(stringWithUUIDData(uuid, 1, huge).isNil());

    for (const Value& notData : {Value(), Value::null(), Value("0A1B2C3D4E5F"), Value::array({1, 2, 3, 4, 5, 6})}) {
        EXPECT_TRUE(stringWithMACData(notData).isNil()) << notData.description();
        EXPECT_TRUE(stringWithIPData(notData).isNil()) << notData.description();
        // A length of 0 needs no bytes at all, so nil here must come from the type of the value.
        EXPECT_TRUE(stringWithUUIDData(notData, 0, 0).isNil()) << notData.description();
    }
}

TEST(BinaryPackTest, AddressBytesFromText) {
    EXPECT_EQ(MACData("0a:1B:2c:3D:4e:5F").bytes(), (Bytes{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}));
    // Groups are judged by value, not digit count: 00ff is 255 and passes, 100 is 256 and fails.
    EXPECT_EQ(MACData("0:1:2:3:4:00ff").bytes(), (Bytes{0, 1, 2, 3, 4, 0xFF}));
    for (const char* bad : {"0A:zz:2C:3D:4E:5F", "0A:100:2C:3D:4E:5F", "0A:1B:2C:3D:4E", "0A:1B:2C:3D:4E:5F:60",
                            "0A::2C:3D:4E:5F", "0A:1B:2C:3D:4E:5F:", "0A:1B:2C:3D:4E:5x", " 0A:1B:2C:3D:4E:5F", ""})
        EXPECT_TRUE(MACData(bad).isNil()) << bad;

    Bytes expected = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                      0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(UUIDData("00112233445566778899aabbccddeeff").bytes(), expected);
    EXPECT_EQ(UUIDData("uuid:00112233445566778899AABBCCDDEEFF").bytes(), expected);
    // The last text is two bytes of one character plus thirty digits, 32 bytes in all, so a length
    // check alone would pass it.
    for (const char* bad : {"00112233445566778899aabbccddeef", "00112233-4455-6677-8899-aabbccddeeff",
                            "0011223344556677889gaabbccddeeff", "\xC3\xA4" "112233445566778899aabbccddeeff"})
        EXPECT_TRUE(UUIDData(bad).isNil()) << bad;
}

TEST(BinaryPackTest, DictionaryComponentsFollowKeyOrder) {
    EXPECT_EQ(componentsJoinedByString(Value::dictionary({{"a", 1}}), "&", "="), "a=1");
    // Having b before a shows that keys are not sorted. A null value leaves its key standing
    // alone, without the separator.
    Value dict = Value::dictionary({{"b", "x"}, {"a", 2.5}, {"n", Value::null()}, {"t", Value::boolean(true)}});
    EXPECT_EQ(componentsJoinedByString(dict, "&", "="), "b=x&a=2.5&n&t=1");
    EXPECT_EQ(components(dict), "b:xa:2.5nt:1");
    EXPECT_EQ(componentsJoinedByString(dict, ",", ""), "bx,a2.5,n,t1");
    EXPECT_EQ(components(Value::dictionary({{"n", Value::null()}})), "n");
    EXPECT_EQ(components(Value::array({1, 2})), "");
}

TEST(BinaryPackTest, TicksCountMillisecondsSince2001AndWrap) {
    constexpr double since1970 = 978307200;
    struct Case {
        double date;
        int ticks;
    };
    // The wrap is at 2147483647, not 2^31: 2147484 s make 2147484000 ms, and subtracting
    // 2147483647 leaves 353.
    const Case cases[] = {
        {since1970, 0},
        {since1970 + 1.5, 1500},
        {since1970 + 2147483, 2147483000},
        {since1970 + 2147484, 353},
    };
    for (const Case& c : cases) {
        Clock::install(std::make_shared<ManualClock>(c.date));
        EXPECT_EQ(getTicks(), c.ticks) << c.date;
    }
    // Takes the manual clock out again so that the last case's fixed time does not outlast this
    // test.
    Clock::install(nullptr);
}

}  // namespace
}  // namespace hv
