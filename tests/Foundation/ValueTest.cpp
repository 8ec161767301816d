/*
 * Checks exact decimals and the dynamic value type built around them: parsing, comparison,
 * containers, conversions, equality and printed descriptions. Values of different numeric kinds
 * meet in one notion of equality, which hashing has to match because dictionaries find their keys
 * by it. Containers are shared by plain assignment and separated by an explicit copy, so several
 * tests change one handle and then read another.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Value.h"

namespace hv {
namespace {

TEST(DecimalTest, ReadsExactDecimalsAndNormalises) {
    struct Case {
        const char* text;
        const char* plain;
        bool integral;
    };
    // Whether a decimal is integral depends on its value, not its spelling: -0.5e3 is -500.
    // Trailing zeros of a fraction go, minus zero loses its sign, and 30 digits stay exact
    // although they exceed 64 bits.
    const Case cases[] = {
        {"-0.5e3", "-500", true},  {"0.1", "0.1", false},     {"2.50", "2.5", false},
        {"1E5", "100000", true},    {"1e-5", "0.00001", false}, {"-0", "0", true},
        {"9223372036854775807", "9223372036854775807", true},
        {"123456789012345678901234567890", "123456789012345678901234567890", true},
    };
    for (const auto& c : cases) {
        auto decimal = Decimal::fromString(c.text);
        ASSERT_TRUE(decimal) << c.text;
        EXPECT_EQ(decimal->toString(), c.plain) << c.text;
        EXPECT_EQ(decimal->isIntegral(), c.integral) << c.text;
    }
    // A point needs digits on both sides and an exponent at least one; a leading plus or trailing
    // text fails the whole parse.
    for (const char* bad : {"", "-", "1.", "1e", "1e+", "+1", ".5", "1x", "1e999"})
        EXPECT_FALSE(Decimal::fromString(bad)) << bad;
    // Out of range however long the exponent's digits and the fraction's zeros.
    EXPECT_FALSE(Decimal::fromString("0." + std::string(150000, '0') + "1e1500000"));
    // The 1 stands at decimal place 150001, so the exponent 150003 brings the value to 10^2.
    // Neither number may be range-checked before the two are combined.
    EXPECT_EQ(Decimal::fromString("0." + std::string(150000, '0') + "1e150003")->toString(), "100");
}

TEST(DecimalTest, ComparesAcrossExponents) {
    EXPECT_EQ(Decimal::fromString("0.10")->compare(*Decimal::fromString("0.1")), 0);
    EXPECT_LT(Decimal::fromString("0.09")->compare(*Decimal::fromString("0.1")), 0);
    EXPECT_GT(Decimal::fromString("-1")->compare(*Decimal::fromString("-2.5")), 0);
    // Truncation goes towards zero; rounding down would turn -2.5 into -3.
    EXPECT_EQ(Decimal::fromString("2.5")->truncatedInt64(), 2);
    EXPECT_EQ(Decimal::fromString("-2.5")->truncatedInt64(), -2);
}

TEST(ValueTest, ContainersShareUntilCopied) {
    Value dict = Value::dictionary({{"a", 1}});
    Value shared = dict;
    // The value comes first and the key second.
    shared.setObject("x", "b");
    EXPECT_EQ(dict["b"].string(), "x");
    Value copy = dict.copy();
    copy.setObject(2, "a");
    EXPECT_EQ(dict["a"].intValue(), 1);
    EXPECT_EQ(copy["a"].intValue(), 2);
}

TEST(ValueTest, DictionariesKeepInsertionOrderAndReplaceInPlace) {
    Value dict = Value::dictionary();
    for (int i = 0; i < 40; ++i) dict.setObject(i, Value(std::string("k").append(std::to_string(i))));
    dict.setObject("again", "k3");
    dict.removeObjectForKey("k0");
    ASSERT_EQ(dict.count(), 39u);
    EXPECT_EQ(dict.entries()[0].first.string(), "k1");
    // With k0 gone the order is k1, k2, k3, so index 2 shows that the new value for k3 kept the
    // key's old place.
    EXPECT_EQ(dict.entries()[2].second.string(), "again");
    EXPECT_EQ(dict["k39"].intValue(), 39);
    EXPECT_TRUE(dict["k0"].isNil());
    dict.setObject("seven", Value(7));
    // The number 7 and the text "7" are separate keys.
    EXPECT_EQ(dict.objectForKey(Value(7)).string(), "seven");
    EXPECT_TRUE(dict.objectForKey("7").isNil());
}

// Large enough that lookups go through the hash index, with keys that collide
// in it, numbers found by value and the index rebuilt by removals.
TEST(ValueTest, LargeDictionariesFindEveryKeyThroughChanges) {
    Value dict = Value::dictionary();
    for (int i = 0; i < 300; ++i) dict.setObject(i, Value("key" + std::to_string(i)));
    for (int i = 0; i < 20; ++i) dict.setObject(Value("number " + std::to_string(i)), Value(1000 + i));
    // 1005.0 equals the integer key 1005, so this overwrites "number 5" and adds no entry.
    dict.setObject("replaced", Value(1005.0));
    for (int i = 0; i < 300; i += 2) dict.removeObjectForKey(Value("key" + std::to_string(i)));
    Value copy = dict.copy();
    // 300 text keys and 20 numbers, less the 150 even text keys removed.
    ASSERT_EQ(dict.count(), 170u);
    for (const Value& each : {dict, copy}) {
        for (int i = 0; i < 300; ++i) {
            Value found = each["key" + std::to_string(i)];
            if (i % 2 == 0) {
                EXPECT_TRUE(found.isNil()) << i;
            } else {
                EXPECT_EQ(found.intValue(), i);
            }
        }
        EXPECT_EQ(each.objectForKey(Value(1005)).string(), "replaced");
        EXPECT_EQ(each.objectForKey(Value(1019)).string(), "number 19");
        EXPECT_TRUE(each.objectForKey(Value(1020)).isNil());
    }
    EXPECT_EQ(dict.entries()[0].first.string(), "key1");
    // The 150 odd text keys fill indexes 0 to 149, so the first number follows them.
    EXPECT_EQ(dict.entries()[150].first.intValue(), 1000);
    dict.removeAllObjects();
    EXPECT_TRUE(dict["key1"].isNil());
    // Filling the emptied dictionary again would expose index entries left over from the old keys,
    // while the copy below must still hold its own.
    for (int i = 0; i < 12; ++i) dict.setObject(i, Value("again" + std::to_string(i)));
    EXPECT_EQ(dict["again11"].intValue(), 11);
    EXPECT_EQ(copy["key299"].intValue(), 299);
}

TEST(ValueTest, ScalarConversionsFollowThePlatform) {
    EXPECT_EQ(Value("42abc").intValue(), 42);
    EXPECT_EQ(Value("  -17").intValue(), -17);
    EXPECT_EQ(Value("abc").intValue(), 0);
    // Text beyond the target's range stops at the nearest limit instead of wrapping round.
    EXPECT_EQ(Value("99999999999").intValue(), INT32_MAX);
    EXPECT_EQ(Value("-99999999999999999999").longLongValue(), INT64_MIN);
    EXPECT_DOUBLE_EQ(Value(" 2.5x").doubleValue(), 2.5);
    EXPECT_TRUE(Value("yes").boolValue());
    EXPECT_TRUE(Value(" 007").boolValue());
    EXPECT_FALSE(Value("0").boolValue());
    EXPECT_FALSE(Value("no").boolValue());
    EXPECT_EQ(Value::boolean(true).stringValue(), "1");
    EXPECT_EQ(Value(Decimal(*Decimal::fromString("2.5"))).stringValue(), "2.5");
    EXPECT_EQ(Value(0.1).stringValue(), "0.1");
    // 2^64 - 1 does not fit a signed 64-bit integer; read as one it would print as -1.
    EXPECT_EQ(Value(uint64_t(18446744073709551615ull)).stringValue(), "18446744073709551615");
}

TEST(ValueTest, EqualityIsByValueAndBooleansAreNumbers) {
    EXPECT_EQ(Value::boolean(true), Value(1));
    EXPECT_EQ(Value(2), Value(2.0));
    EXPECT_EQ(Value(Decimal(*Decimal::fromString("2.50"))), Value(Decimal(*Decimal::fromString("2.5"))));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(Value::array({1, "a", Value::null()}), Value::array({1, "a", Value::null()}));
    // Equal keys must hash alike, or a lookup with 2.0 could miss an entry stored under 2.
    EXPECT_EQ(Value(2).hash(), Value(2.0).hash());
    EXPECT_TRUE(Value::boolean(true).isNumber());
    // The relation runs one way: a boolean counts as a number and equals 1, yet the number 1 is no
    // boolean.
    EXPECT_FALSE(Value(1).isBool());
}

TEST(ValueTest, DescriptionsReadLikeThePlatform) {
    // A nil value and the null object are distinct and print differently.
    EXPECT_EQ(Value().description(), "(null)");
    EXPECT_EQ(Value::null().description(), "<null>");
    EXPECT_EQ(Value::array({1, "a b"}).description(), "(\n    1,\n    \"a b\"\n)");
    EXPECT_EQ(Value::dictionary({{"k", Value::array()}}).description(), "{\n    k = ();\n}");
    // Bytes print as hex in groups of four, so the fifth stands alone.
    EXPECT_EQ(Value::data("\x01\x02\x03\x04\x05", 5).description(), "<01020304 05>");
}

}  // namespace
}  // namespace hv
