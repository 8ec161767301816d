#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Classes/JSON/JsonProxy.h"
#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "Classes/JSON/ZbJsonWriter.h"
#include "JsonTestSupport.h"
#include "Platform/Foundation/Log.h"

namespace hv {
namespace {

struct Date : Object {};

// Stands for a dictionary, as a model object offering itself to the writer.
struct Track : Object, JsonProxy {
    Value proxyForJson() const override { return Value::dictionary({{"id", 7}, {"title", "Study in A"}}); }
};

// Stands for itself: a faulty proxy must not hang or overflow the writer.
struct Loop : Object, JsonProxy {
    Value proxyForJson() const override { return Value::object(self.lock()); }
    std::weak_ptr<Loop> self;
};

Value nested(size_t levels) {
    Value value = Value::array();
    for (size_t i = 1; i < levels; ++i) value = Value::array({value});
    return value;
}

TEST(ZbJsonWriterTest, WritesEachKindOfValue) {
    struct Case {
        Value value;
        std::string_view text;
    };
    const Case cases[] = {
        {Value::array(), "[]"},
        {Value::dictionary(), "{}"},
        {Value::boolean(true), "true"},
        {Value::boolean(false), "false"},
        // A one-byte number is a number, never a Boolean.
        {Value(int8_t(1)), "1"},
        {Value(char(0)), "0"},
        {Value(-9223372036854775807LL - 1), "-9223372036854775808"},
        {Value(*Decimal::fromString("2.50")), "2.5"},
        {Value(*Decimal::fromString("0.1")), "0.1"},
        {Value(*Decimal::fromString("123456789012345678901234567890")), "123456789012345678901234567890"},
        {Value(0.1), "0.1"},
        {Value(1e300), "1e+300"},
        {Value(-2.0), "-2"},
        {Value::null(), "null"},
        {Value("plain / caf\xC3\xA9 \xF0\x9F\x8E\xB5"), "\"plain / caf\xC3\xA9 \xF0\x9F\x8E\xB5\""},
        {Value("q\"b\\l\nu\x01"), R"("q\"b\\l\nu\u0001")"},
        {Value(std::string("\b\t\f\r\x1f\x7f\0", 7)), R"("\b\t\f\r\u001f)" "\x7f" R"(\u0000")"},
        {Value::dictionary({{"b", Value::array({1, "x"})}, {"a", Value::null()}}), R"({"b":[1,"x"],"a":null})"},
    };
    ZbJsonWriter writer;
    for (const auto& c : cases) {
        auto text = writer.stringWithFragment(c.value);
        ASSERT_TRUE(text) << c.text << " " << writer.errorTraceDescription();
        EXPECT_EQ(*text, c.text);
    }
}

TEST(ZbJsonWriterTest, HumanReadableAndSortedOutput) {
    ZbJsonWriter writer;
    writer.setHumanReadable(true);
    EXPECT_EQ(writer.stringWithObject(Value::array({1, Value::array({2})})), "[\n  1,\n  [\n    2\n  ]\n]");
    EXPECT_EQ(writer.stringWithObject(Value::dictionary({{"a", 1}, {"b", Value::array()}, {"c", Value::dictionary()}})),
              "{\n  \"a\" : 1,\n  \"b\" : [],\n  \"c\" : {}\n}");
    EXPECT_EQ(writer.indent(), "\n");

    // The layout does not depend on the nesting limit being on.
    writer.setMaxDepth(0);
    EXPECT_EQ(writer.stringWithObject(Value::array({Value::array({2})})), "[\n  [\n    2\n  ]\n]");

    writer.setHumanReadable(false);
    Value keys = Value::dictionary({{"b", 1}, {"a", Value::dictionary({{"d", 2}, {"c", 3}})}});
    EXPECT_EQ(writer.stringWithObject(keys), R"({"b":1,"a":{"d":2,"c":3}})");
    writer.setSortKeys(true);
    EXPECT_EQ(writer.stringWithObject(keys), R"({"a":{"c":3,"d":2},"b":1})");
}

TEST(ZbJsonWriterTest, RefusesWhatHasNoJsonText) {
    struct Case {
        Value value;
        Trace trace;
    };
    const std::string date = "hv::(anonymous namespace)::Date";
    const Case cases[] = {
        {Value::dictionary({{Value(1), "one"}}), {{1, "JSON object key must be string"}}},
        {Value::dictionary({{"a", 1}, {Value(2), 2}}), {{1, "JSON object key must be string"}}},
        {Value::array({1, Value::object(std::make_shared<Date>())}), {{1, "JSON serialisation not supported for " + date}}},
        {Value::dictionary({{"when", Value::object(std::make_shared<Date>())}}),
         {{1, "JSON serialisation not supported for " + date}, {1, "Unsupported value for key when in object"}}},
        {Value::array({Value::data("ab", 2)}), {{1, "JSON serialisation not supported for Data"}}},
        {Value::array({Value(std::nan(""))}), {{1, "JSON serialisation not supported for nan"}}},
        {Value::array({Value(std::numeric_limits<double>::infinity())}), {{1, "JSON serialisation not supported for inf"}}},
        {Value::array({Value()}), {{1, "JSON serialisation not supported for nil"}}},
    };
    ZbJsonWriter writer;
    for (const auto& c : cases) {
        EXPECT_FALSE(writer.stringWithFragment(c.value)) << c.value.description();
        EXPECT_EQ(traceOf(writer), c.trace) << c.value.description();
    }
}

TEST(ZbJsonWriterTest, TopLevelMustBeAContainerUnlessAFragmentIsAsked) {
    LogCapture log;
    EXPECT_EQ(JSONFragment(Value("plain")), "\"plain\"");
    EXPECT_FALSE(JSONRepresentation(Value("plain")));
    EXPECT_FALSE(JSONRepresentation(Value::object(std::make_shared<Date>())));
    EXPECT_FALSE(JSONFragment(Value::object(std::make_shared<Date>())));
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "-JSONRepresentation failed. Error trace is: (\n    Error Domain=org.hovra.json Code=4 \"Not valid type "
              "for JSON\"\n)");
    EXPECT_EQ(lines[1].rfind("-JSONRepresentation failed. Error trace is: ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("-JSONFragment failed. Error trace is: ", 0), 0u);
    EXPECT_NE(lines[2].find("Code=1 \"JSON serialisation not supported for"), std::string::npos);

    ZbJsonWriter writer;
    EXPECT_FALSE(writer.stringWithObject(Value(5)));
    EXPECT_EQ(traceOf(writer), (Trace{{4, "Not valid type for JSON"}}));
    // A container that fails keeps its own reasons.
    EXPECT_FALSE(writer.stringWithObject(Value::dictionary({{Value(1), 1}})));
    EXPECT_EQ(traceOf(writer), (Trace{{1, "JSON object key must be string"}}));
}

TEST(ZbJsonWriterTest, ProxiesAreWrittenInTheirObjectsPlace) {
    Value track = Value::object(std::make_shared<Track>());
    EXPECT_EQ(JSONRepresentation(track), R"({"id":7,"title":"Study in A"})");
    EXPECT_EQ(JSONRepresentation(Value::array({track})), R"([{"id":7,"title":"Study in A"}])");

    auto loop = std::make_shared<Loop>();
    loop->self = loop;
    ZbJsonWriter writer;
    EXPECT_FALSE(writer.stringWithFragment(Value::array({Value::object(loop)})));
    EXPECT_EQ(traceOf(writer).front(), (std::pair<int64_t, std::string>(7, "Nested too deep")));
    EXPECT_FALSE(writer.stringWithObject(Value::object(loop)));
    EXPECT_EQ(traceOf(writer), (Trace{{4, "Not valid type for JSON"}}));
}

TEST(ZbJsonWriterTest, NestingLimit) {
    ZbJsonWriter writer;
    Value deepest = nested(512);
    auto text = writer.stringWithObject(deepest);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, nestedArrays(512));

    EXPECT_FALSE(writer.stringWithObject(nested(513)));
    EXPECT_EQ(traceOf(writer), (Trace{{7, "Nested too deep"}}));

    writer.setMaxDepth(0);
    EXPECT_TRUE(writer.stringWithObject(nested(2000)));
}

// Whatever the reader makes, the writer writes, and it reads back equal.
TEST(ZbJsonWriterTest, WrittenTextReadsBackEqual) {
    Value value = Value::dictionary({
        {"text", "caf\xC3\xA9 \"q\" \\ \n \x01 \xF0\x9F\x8E\xB5"},
        {"numbers", Value::array({0, -1, Value(INT64_MAX), Value(*Decimal::fromString("-0.000001")),
                                  Value(*Decimal::fromString("99999999999999999999999999.5"))})},
        {"flags", Value::array({Value::boolean(true), Value::boolean(false), Value::null()})},
        {"nested", Value::dictionary({{"", Value::array({Value::array(), Value::dictionary()})}})},
    });
    auto text = JSONRepresentation(value);
    ASSERT_TRUE(text);
    Value back = JSONValue(*text);
    EXPECT_TRUE(back.isEqual(value)) << *text;
    EXPECT_TRUE(back["flags"].objectAtIndex(0).isBool());
    EXPECT_EQ(JSONRepresentation(back), text);
}

}  // namespace
}  // namespace hv
