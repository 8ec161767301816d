/*
 * Writes values as property lists, reads them back and checks that nothing changed, in the binary
 * and the XML format. roundTrip does the writing and reading, and expectSameValues then walks the
 * result beside the original, one level of nesting per call. The sample rows mix values parsed
 * from JSON with values made in C++. Separate tests cover ill-formed text, a null that is refused,
 * and a list of ten thousand rows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Classes/JSON/NSString_ZBJSON.h"
#include "Platform/Storage/PropertyList.h"

namespace hv {
namespace {

using Format = PropertyList::Format;

std::string formatName(Format format) { return format == Format::Binary ? "binary" : "XML"; }

// The same values of the same kinds, dictionaries in the same key order. A
// decimal from the JSON reader comes back as the real nearest to it: property
// lists have no decimals.
void expectSameValues(const Value& read, const Value& written, const std::string& where) {
    // The kind is compared apart from isEqual, so the check does not depend on how isEqual treats
    // 1 beside 1.0 or true. A failed ASSERT leaves only the current call, and the callers go on
    // with their next element.
    Value::Kind expectedKind = written.kind() == Value::Kind::Decimal ? Value::Kind::Real : written.kind();
    ASSERT_EQ(int(read.kind()), int(expectedKind)) << where << ": " << read.description() << " for " << written.description();
    EXPECT_TRUE(read.isEqual(written)) << where << ": " << read.description() << " for " << written.description();
    if (written.isArray()) {
        // Must hold before the loop, which indexes both arrays by the count of the written one.
        ASSERT_EQ(read.count(), written.count()) << where;
        // The path grows with the depth: a wrong "third" in the fourth row is reported as
        // binary[3].third.
        for (size_t i = 0; i < written.count(); ++i)
            expectSameValues(read.objectAtIndex(i), written.objectAtIndex(i), where + "[" + std::to_string(i) + "]");
    }
    if (written.isDictionary()) {
        ASSERT_EQ(read.count(), written.count()) << where;
        for (size_t i = 0; i < written.count(); ++i) {
            const auto& [key, value] = written.entries()[i];
            // Keys are compared by position, which checks their order, while the value below is
            // looked up by key.
            EXPECT_EQ(read.entries()[i].first.string(), key.string()) << where;
            expectSameValues(read.objectForKey(key), value, where + "." + key.string());
        }
    }
}

Value roundTrip(const Value& value, Format format) {
    std::string error;
    std::vector<uint8_t> bytes = PropertyList::dataFromValue(value, format, &error);
    // EXPECT rather than ASSERT, because the fatal assertions of GoogleTest need a function that
    // returns void.
    EXPECT_FALSE(bytes.empty()) << formatName(format) << ": " << error;
    return PropertyList::valueFromData(bytes, &error);
}

// Rows of a stored list: what the server sent (ids as numbers or as texts,
// as it types them) beside values made here.
Value libraryRows() {
    Value rows = JSONValue(R"([
        {"id":12,"album":"Sine Studies","artwork_track_id":"0","year":2019,"compilation":"0","disc":"007"},
        {"id":"13","album":"\u00c1g\u00e6tis byrjun \ud83c\udfb5","duration":213.5,"replay_gain":-6.25,"count":3.0},
        {"id":-4,"album":"","tracks":[1,"2",[3.25,{"deep":true}],[]],"info":{"genre":"Ambient","ids":[7,8]},"empty":{}}
    ])");
    // Sets look-alikes side by side (1, 1.0, "1", true) and both ends of the 64-bit range, which a
    // narrower integer or a real would spoil. The data gets an explicit length of 5 because its
    // first byte is a NUL.
    Value made = Value::dictionary({
        {"id", Value(INT64_MAX)},
        {"smallest", Value(INT64_MIN)},
        {"beyond32", Value(int64_t(1) << 40)},
        {"tiny", Value(-1)},
        {"one", Value(1)},
        {"oneReal", Value(1.0)},
        {"oneText", Value("1")},
        {"yes", Value::boolean(true)},
        {"no", Value::boolean(false)},
        {"zero", Value(0)},
        {"zeroText", Value("0")},
        {"third", Value(1.0 / 3.0)},
        {"bytes", Value::data("\x00\xFFpng", 5)},
    });
    rows.addObject(made);
    return rows;
}

TEST(PropertyListTest, RowsComeBackValueForValueAndKindForKind) {
    const Value rows = libraryRows();
    ASSERT_EQ(rows.count(), 4u);
    for (Format format : {Format::Binary, Format::XML}) {
        Value read = roundTrip(rows, format);
        expectSameValues(read, rows, formatName(format));
        // A stored row is found again by the id the server sends next time.
        Value reply = JSONValue(R"({"ids":[12,"13",-4]})");
        for (size_t i = 0; i < 3; ++i) {
            Value id = reply["ids"].objectAtIndex(i);
            EXPECT_TRUE(read.objectAtIndex(i)["id"].isEqual(id)) << formatName(format) << " " << id.description();
        }
        // Ids keep their kind: a text id is no number id.
        EXPECT_FALSE(read.objectAtIndex(0)["id"].isEqual(Value("12")));
        EXPECT_FALSE(read.objectAtIndex(1)["id"].isEqual(Value(13)));
    }
}

TEST(PropertyListTest, IllFormedBytesOfATextComeBackAsReplacementCharacters) {
    // 0xC3 opens a two-byte sequence, but a space follows; 0xFF occurs nowhere in UTF-8. Each such
    // byte becomes U+FFFD, the bytes EF BF BD, in keys as in values.
    Value row = Value::dictionary({{"name", Value("caf\xC3 au lait")}, {"key\xFF", Value("ok")}});
    for (Format format : {Format::Binary, Format::XML}) {
        Value read = roundTrip(Value::array({row}), format);
        EXPECT_EQ(read.objectAtIndex(0)["name"].string(), "caf\xEF\xBF\xBD au lait") << formatName(format);
        EXPECT_EQ(read.objectAtIndex(0)["key\xEF\xBF\xBD"].string(), "ok") << formatName(format);
    }
}

TEST(PropertyListTest, ValuesAPropertyListCannotHoldAreRefusedWithTheirName) {
    std::string error;
    // The null sits two levels down, yet the whole list is refused: no bytes come back.
    Value rows = Value::array({Value::dictionary({{"id", Value(1)}, {"artist", Value::null()}})});
    EXPECT_TRUE(PropertyList::dataFromValue(rows, Format::Binary, &error).empty());
    EXPECT_NE(error.find("null"), std::string::npos) << error;
}

TEST(PropertyListTest, TenThousandRowsComeBackWhole) {
    Value rows = Value::arrayWithCapacity(10000);
    // The remainders make texts repeat across rows: row 9999 has "Album 199", artist "399", year
    // 1999 and duration 122.5.
    for (int i = 0; i < 10000; ++i) {
        rows.addObject(Value::dictionary({
            {"id", Value(i)},
            {"album", Value("Album " + std::to_string(i % 700))},
            {"artist_id", Value(std::to_string(i % 400))},
            {"year", Value(1960 + i % 60)},
            {"duration", Value(120.5 + i % 13)},
            {"compilation", Value::boolean(i % 7 == 0)},
        }));
    }
    expectSameValues(roundTrip(rows, Format::Binary), rows, "binary");
}

}  // namespace
}  // namespace hv
