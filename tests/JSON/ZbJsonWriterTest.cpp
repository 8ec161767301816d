/*
 * Feeds ZbJsonWriter values built in memory and compares the text it returns, or the error trace
 * left by a refusal, with literals. Single cases go straight to the writer; JSONRepresentation and
 * JSONFragment are used where the logging layer above it matters. ZbJsonParser and JSONValue read
 * the text back in the tests about round trips. In the table tests one writer serves every row, so
 * a row also shows that nothing of an earlier call leaks into the next, and a trace has to be read
 * before the writer is used again.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Classes/JSON/JsonProxy.h"
#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "Classes/JSON/ZbJsonParser.h"
#include "Classes/JSON/ZbJsonWriter.h"
#include "JsonTestSupport.h"
#include "Platform/Foundation/Log.h"

namespace hv {
namespace {

// Offers no JsonProxy, so the writer has nothing to write in its place. Its qualified C++ name is
// part of the error text expected further down, so renaming or moving the type changes that text
// too.
struct Date : Object {};

// Stands for a dictionary, as a model object offering itself to the writer.
struct Track : Object, JsonProxy {
    // The pairs are written in the order given here, and the expected texts rely on "id" coming
    // before "title".
    Value proxyForJson() const override { return Value::dictionary({{"id", 7}, {"title", "Study in A"}}); }
};

// Stands for itself: a faulty proxy must not hang or overflow the writer.
struct Loop : Object, JsonProxy {
    // Gives back the very object being written, so every substitution leads to another one and
    // only a limit in the writer can end the chain.
    Value proxyForJson() const override { return Value::object(self.lock()); }
    // Weak, because a shared_ptr to itself would keep the object alive for ever. It can only be
    // set once make_shared has returned, so the test fills it in afterwards.
    std::weak_ptr<Loop> self;
};

// Counts the innermost empty array as the first level, hence the loop from 1: nested(3) wraps
// twice and gives [[[]]]. Both 0 and 1 give a plain [].
Value nested(size_t levels) {
    Value value = Value::array();
    for (size_t i = 1; i < levels; ++i) value = Value::array({value});
    return value;
}

// Uses stringWithFragment because most rows are bare scalars, which stringWithObject turns down at
// the top level.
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
        // Fatal, because the next line dereferences the optional; the trace in the message tells
        // why the writer refused.
        ASSERT_TRUE(text) << c.text << " " << writer.errorTraceDescription();
        EXPECT_EQ(*text, c.text);
    }
}

// A string that is not UTF-8 (Latin-1 text, CESU-8 surrogates, overlong or
// cut-off sequences) is written with each maximal ill-formed subpart as one
// U+FFFD, so the text is always UTF-8 JSON that reads back; well-formed text
// is written byte for byte.
TEST(ZbJsonWriterTest, WritesIllFormedUtf8AsReplacementCharacters) {
    struct Case {
        std::string_view text;
        std::string_view written;
    };
    // How many marks a row expects depends on how far the bytes could still begin a character. E2
    // 82 is a valid start that was cut off, so it gives one mark; after E0 the byte 80 is not
    // allowed, so E0 80 AF gives three. Literals are split before b, c and d because a hex escape
    // would swallow those letters as further digits.
    const Case cases[] = {
        {"\xED\xA0\x80", "\"\uFFFD\uFFFD\uFFFD\""},                           // surrogate U+D800
        {"\xED\xA0\xBD\xED\xB2\xA9", "\"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\""},  // a surrogate pair
        {"caf\xE9", "\"caf\uFFFD\""},                                            // Latin-1
        {"\xE9t\xE9 \xE0 Paris", "\"\uFFFDt\uFFFD \uFFFD Paris\""},
        {"\xC0\xAF", "\"\uFFFD\uFFFD\""},                                       // overlong solidus
        {"\xE0\x80\xAF", "\"\uFFFD\uFFFD\uFFFD\""},
        {"\xF0\x80\x80\xAF", "\"\uFFFD\uFFFD\uFFFD\uFFFD\""},
        {"\x80", "\"\uFFFD\""},                                                  // stray continuation bytes
        {"a\x80\xBF\x80" "b", "\"a\uFFFD\uFFFD\uFFFDb\""},
        {"\xF4\x90\x80\x80", "\"\uFFFD\uFFFD\uFFFD\uFFFD\""},                   // beyond U+10FFFF
        {"\xF5\xFE\xFF", "\"\uFFFD\uFFFD\uFFFD\""},
        {"a\xE2\x82", "\"a\uFFFD\""},                                            // cut off by the end
        {"\xF0\x9F\x8E", "\"\uFFFD\""},
        {"\xC3", "\"\uFFFD\""},
        {"\xE2\x82\"\xC3\n", "\"\uFFFD\\\"\uFFFD\\n\""},                     // cut off before escaped bytes
        {"\xC2\x41", "\"\uFFFDA\""},
        {"\xE1\x80\xE2\x82\xAC", "\"\uFFFD\xE2\x82\xAC\""},
        // The Unicode Standard's own example of maximal subparts.
        {"a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d", "\"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd\""},
        {"\xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",
         "\"\xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF\""},
    };
    ZbJsonWriter writer;
    ZbJsonParser parser;
    for (const auto& c : cases) {
        auto text = writer.stringWithFragment(Value(c.text));
        ASSERT_TRUE(text) << c.text;
        EXPECT_EQ(*text, c.written) << c.text;
        // Comparing bytes alone would not show that the parser accepts the repaired text as a
        // string.
        EXPECT_TRUE(parser.fragmentWithString(*text).isString()) << c.text << " " << parser.errorTraceDescription();
    }

    // Dictionary keys go through the same replacement as values, so the lookup after reading back
    // has to use the repaired key.
    auto text = JSONRepresentation(Value::dictionary({{"k\xFF", "v\xC3"}}));
    EXPECT_EQ(text, "{\"k\uFFFD\":\"v\uFFFD\"}");
    EXPECT_EQ(JSONValue(*text)["k\uFFFD"].str(), "v\uFFFD");
}

// Every number a value holds is written as text that reads back as the same
// number: integers and decimals exactly, doubles bit for bit.
TEST(ZbJsonWriterTest, NumbersReadBackAsTheSameNumber) {
    struct Case {
        double real;
        std::string_view text;
    };
    // The text is the shortest that gives the same double, so 2.2250738585072009e-308 comes out
    // one digit shorter. 9223372036854775808 is 2 to the 63rd, one above the largest signed 64-bit
    // integer. Negative zero keeps its ".0", while positive zero is plain "0".
    const Case doubles[] = {
        {1e300, "1e+300"},
        {-1e300, "-1e+300"},
        {1e-200, "1e-200"},
        {5e-324, "5e-324"},
        {-5e-324, "-5e-324"},
        {2.2250738585072009e-308, "2.225073858507201e-308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-1.7976931348623157e308, "-1.7976931348623157e+308"},
        {1e128, "1e+128"},
        {1.5e-129, "1.5e-129"},
        {1e22, "1e+22"},
        {9223372036854775808.0, "9223372036854775808"},
        {0.1, "0.1"},
        {-0.0, "-0.0"},
        {0.0, "0"},
    };
    ZbJsonWriter writer;
    ZbJsonParser parser;
    for (const auto& c : doubles) {
        auto text = writer.stringWithFragment(Value(c.real));
        ASSERT_TRUE(text) << c.text;
        EXPECT_EQ(*text, c.text);
        Value back = parser.fragmentWithString(*text);
        ASSERT_TRUE(back.isNumber()) << c.text << " " << parser.errorTraceDescription();
        // Compares bits because == holds 0.0 and -0.0 equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<uint64_t>(back.doubleValue()), std::bit_cast<uint64_t>(c.real)) << c.text;
    }

    // Integers at both ends of the signed range and the top of the unsigned one, then decimals of
    // 38 digits, far more than the 17 or so a double can carry.
    const Value exact[] = {
        Value(INT64_MAX),
        Value(INT64_MIN),
        Value(UINT64_MAX),
        Value(*Decimal::fromString("12345678901234567890123456789012345678e127")),
        Value(*Decimal::fromString("-12345678901234567890123456789012345678e-128")),
        Value(*Decimal::fromString("1e-128")),
    };
    for (const Value& number : exact) {
        auto text = writer.stringWithFragment(number);
        ASSERT_TRUE(text) << number.stringValue();
        Value back = parser.fragmentWithString(*text);
        // The kind is compared as well as the text, so a decimal that came back as a double, or an
        // unsigned integer as a decimal, would show even if both print alike.
        EXPECT_EQ(back.kind(), number.kind()) << *text;
        EXPECT_EQ(back.stringValue(), number.stringValue()) << *text;
    }
}

// Each level indents by two spaces and a key is parted from its value by " : ", while empty
// containers stay on one line as [] and {}.
TEST(ZbJsonWriterTest, HumanReadableAndSortedOutput) {
    ZbJsonWriter writer;
    writer.setHumanReadable(true);
    EXPECT_EQ(writer.stringWithObject(Value::array({1, Value::array({2})})), "[\n  1,\n  [\n    2\n  ]\n]");
    EXPECT_EQ(writer.stringWithObject(Value::dictionary({{"a", 1}, {"b", Value::array()}, {"c", Value::dictionary()}})),
              "{\n  \"a\" : 1,\n  \"b\" : [],\n  \"c\" : {}\n}");
    // The indent is back to a bare line break once a document is done; were a level left over, the
    // next document would start shifted to the right.
    EXPECT_EQ(writer.indent(), "\n");

    // The layout does not depend on the nesting limit being on.
    writer.setMaxDepth(0);
    EXPECT_EQ(writer.stringWithObject(Value::array({Value::array({2})})), "[\n  [\n    2\n  ]\n]");

    writer.setHumanReadable(false);
    // Both the outer and the inner dictionary are out of order, so the sorted result shows that
    // sorting reaches nested dictionaries, and the unsorted one that insertion order is otherwise
    // kept.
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
    // Trace entries run from the inside out: for {"when": Date} the object's own refusal comes
    // first and the dictionary's remark about the key second, whereas an array adds no entry of
    // its own. In the second row a valid pair precedes the bad key, and still no partial text is
    // returned.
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
    // Has to exist before the calls below, whose log lines it collects.
    LogCapture log;
    EXPECT_EQ(JSONFragment(Value("plain")), "\"plain\"");
    EXPECT_FALSE(JSONRepresentation(Value("plain")));
    EXPECT_FALSE(JSONRepresentation(Value::object(std::make_shared<Date>())));
    EXPECT_FALSE(JSONFragment(Value::object(std::make_shared<Date>())));
    auto lines = log.lines();
    // Four calls but three lines: the fragment that succeeds logs nothing. The check is fatal
    // because the lines are indexed next.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "-JSONRepresentation failed. Error trace is: \"Not valid type for JSON\" (code 4)");
    // rfind with position 0 can only match at the start, so this tests the prefix and leaves the
    // rest of the trace open.
    EXPECT_EQ(lines[1].rfind("-JSONRepresentation failed. Error trace is: ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("-JSONFragment failed. Error trace is: ", 0), 0u);
    EXPECT_NE(lines[2].find("\"JSON serialisation not supported for"), std::string::npos);

    ZbJsonWriter writer;
    EXPECT_FALSE(writer.stringWithObject(Value(5)));
    EXPECT_EQ(traceOf(writer), (Trace{{4, "Not valid type for JSON"}}));
    // A container that fails keeps its own reasons.
    EXPECT_FALSE(writer.stringWithObject(Value::dictionary({{Value(1), 1}})));
    EXPECT_EQ(traceOf(writer), (Trace{{1, "JSON object key must be string"}}));
}

TEST(ZbJsonWriterTest, ProxiesAreWrittenInTheirObjectsPlace) {
    Value track = Value::object(std::make_shared<Track>());
    // Track passes the top-level check because its substitute is a dictionary, although the value
    // handed in is an object.
    EXPECT_EQ(JSONRepresentation(track), R"({"id":7,"title":"Study in A"})");
    EXPECT_EQ(JSONRepresentation(Value::array({track})), R"([{"id":7,"title":"Study in A"}])");

    auto loop = std::make_shared<Loop>();
    loop->self = loop;
    ZbJsonWriter writer;
    EXPECT_FALSE(writer.stringWithFragment(Value::array({Value::object(loop)})));
    // Substitutions count towards the nesting limit, which is what ends the loop. Only the first
    // trace entry is pinned down.
    EXPECT_EQ(traceOf(writer).front(), (std::pair<int64_t, std::string>(7, "Nested too deep")));
    // At the top level the same object is refused earlier, with code 4, since its substitute is
    // again not a container.
    EXPECT_FALSE(writer.stringWithObject(Value::object(loop)));
    EXPECT_EQ(traceOf(writer), (Trace{{4, "Not valid type for JSON"}}));
}

TEST(ZbJsonWriterTest, NestingLimit) {
    ZbJsonWriter writer;
    // 512 levels is the deepest a new writer accepts, so this and the 513 below mark both sides of
    // the limit.
    Value deepest = nested(512);
    auto text = writer.stringWithObject(deepest);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, nestedArrays(512));

    EXPECT_FALSE(writer.stringWithObject(nested(513)));
    EXPECT_EQ(traceOf(writer), (Trace{{7, "Nested too deep"}}));

    // Zero turns the limit off rather than forbidding all nesting.
    writer.setMaxDepth(0);
    EXPECT_TRUE(writer.stringWithObject(nested(2000)));
}

// Whatever the reader makes, the writer writes, and it reads back equal.
TEST(ZbJsonWriterTest, WrittenTextReadsBackEqual) {
    // Mixes what is easily lost on the way: quotes, a control character, a four-byte character,
    // decimals, an empty key and empty containers inside one another.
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
    // Checked by itself so that a reader turning true into the number 1 is caught whatever isEqual
    // makes of the two.
    EXPECT_TRUE(back["flags"].objectAtIndex(0).isBool());
    // Writing what was read must give the same text again, which also requires the order of the
    // keys to survive.
    EXPECT_EQ(JSONRepresentation(back), text);
}

}  // namespace
}  // namespace hv
