/*
 * Feeds text to the JSON parser and checks both what it reads and how it refuses. Good text must
 * give the right kind and exact value; bad text must give nil and a trace that starts at the
 * innermost cause and gains an entry for each enclosing array or object as the parser unwinds.
 * Several cases share one parser across a whole table, which also shows that a call starts without
 * the errors of the one before. Tables with awkward endings copy each text into a buffer of its
 * exact size, so that a read past the end can be detected.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "Classes/JSON/ZbJsonParser.h"
#include "JsonTestSupport.h"
#include "Platform/Foundation/Log.h"

namespace hv {
namespace {

// A real serverstatus reply, byte for byte as the server sent it.
constexpr std::string_view kServerStatusReply =
    R"({"params":["",["serverstatus","0",255,"prefs:ignoredarticles,browseagelimit,noGenreFilter,PLUGIN_TRACKSTAT,audiodir","playerprefs:playtrackalbum,digitalVolumeControl"]],"result":{"info total duration":124.3,"lastscan":"1797052400","info total songs":8,"browseagelimit":"100","version":"7.9.1","players_loop":[{"modelname":"Kitchen","playerindex":"0","connected":1,"name":"Kitchen","model":"benchplayer","playtrackalbum":"1","displaytype":"none","playerid":"00:04:20:12:34:56","canpoweroff":1,"isplaying":1,"seq_no":0,"uuid":null,"digitalVolumeControl":1,"isplayer":1,"firmware":0,"power":1,"ip":"127.0.0.1:45738"}],"ignoredarticles":"The El La Los Las Le Les","other player count":0,"info total genres":3,"noGenreFilter":"0","mac":"02:fc:00:00:00:01","uuid":"92800e03-6fcb-4f30-96b2-24ced6beaadd","info total artists":2,"player count":1,"info total albums":3},"id":5,"method":"slim.request"})";

// The result is dereferenced unchecked, so pass only text that is a valid decimal.
Decimal decimal(const char* text) { return *Decimal::fromString(text); }

TEST(ZbJsonParserTest, ReadsEachKindOfValue) {
    Value reply = JSONValue(" \t{\"a\" : [1, 2.5, -0.5e3, true, null]}\r\n ");
    ASSERT_TRUE(reply.isDictionary());
    Value items = reply["a"];
    ASSERT_EQ(items.count(), 5u);
    EXPECT_EQ(items.objectAtIndex(0).kind(), Value::Kind::Integer);
    EXPECT_EQ(items.objectAtIndex(0).longLongValue(), 1);
    EXPECT_EQ(items.objectAtIndex(1).kind(), Value::Kind::Decimal);
    EXPECT_EQ(items.objectAtIndex(1).decimalValue(), decimal("2.5"));
    // The value decides the kind, not the spelling: -0.5e3 is the whole number -500 and so an
    // Integer, while 2.5 above stays a Decimal.
    EXPECT_EQ(items.objectAtIndex(2).kind(), Value::Kind::Integer);
    EXPECT_EQ(items.objectAtIndex(2).longLongValue(), -500);
    EXPECT_TRUE(items.objectAtIndex(3).isBool());
    EXPECT_TRUE(items.objectAtIndex(3).boolValue());
    EXPECT_TRUE(items.objectAtIndex(4).isNull());
}

TEST(ZbJsonParserTest, NumbersKeepTheirExactValue) {
    struct Case {
        const char* text;
        Value::Kind kind;
        const char* exact;
    };
    // Whole numbers that fit 64 signed bits become Integer however they are written: 3.0 gives 3
    // and -12.50e1 gives -125. 9223372036854775807 is the largest that fits; one more turns into a
    // Decimal, which still holds every digit. The 31-digit case would lose its tail if it passed
    // through a double on the way.
    const Case cases[] = {
        {"0", Value::Kind::Integer, "0"},
        {"-0", Value::Kind::Integer, "0"},
        {"0.1", Value::Kind::Decimal, "0.1"},
        {"0.5", Value::Kind::Decimal, "0.5"},
        {"3.0", Value::Kind::Integer, "3"},
        {"1E5", Value::Kind::Integer, "100000"},
        {"1e-5", Value::Kind::Decimal, "0.00001"},
        {"-12.50e1", Value::Kind::Integer, "-125"},
        {"9223372036854775807", Value::Kind::Integer, "9223372036854775807"},
        {"-9223372036854775808", Value::Kind::Integer, "-9223372036854775808"},
        {"9223372036854775808", Value::Kind::Decimal, "9223372036854775808"},
        {"18446744073709551616", Value::Kind::Decimal, "18446744073709551616"},
        {"123456789012345678901234567890.5", Value::Kind::Decimal, "123456789012345678901234567890.5"},
    };
    ZbJsonParser parser;
    for (const auto& c : cases) {
        Value number = parser.fragmentWithString(c.text);
        ASSERT_FALSE(number.isNil()) << c.text;
        EXPECT_EQ(number.kind(), c.kind) << c.text;
        // Comparing text rather than doubles catches a lost digit that a floating-point comparison
        // would round away.
        EXPECT_EQ(number.stringValue(), c.exact) << c.text;
    }
}

// Numbers beyond a decimal's exponent range, and negative zeros that are not
// written as integers, read as their nearest double. JSON has no infinities,
// so magnitudes beyond the largest double read as that double and those
// below the smallest as zero, keeping their sign.
TEST(ZbJsonParserTest, NumbersBeyondADecimalReadAsTheNearestDouble) {
    // Stands in for infinity in the table, since magnitudes too large for a double are held at
    // this value.
    constexpr double kLargest = std::numeric_limits<double>::max();
    struct Case {
        std::string text;
        double real;
    };
    // 1e128 and 1.5e-129 lie well inside a double's range but outside the decimal's. The smallest
    // positive double is about 4.94e-324, so 3e-324 rounds up to it and 2e-324, less than half of
    // it, rounds to zero. The long texts show that digits and exponent must be weighed together: 1
    // with 400 zeros and e-50 is 1e350, too large, while 400 zeros after the point, then 1e+50, is
    // 1e-351, too small. In the 150000-zero case the huge exponent still wins, leaving about
    // 1e1349999.
    const Case cases[] = {
        {"1e300", 1e300},
        {"-2.5E+200", -2.5e200},
        {"1e-200", 1e-200},
        {"5e-324", 5e-324},
        {"1.7976931348623157e308", kLargest},
        {"3e-324", 5e-324},
        {"1e128", 1e128},
        {"1.5e-129", 1.5e-129},
        {"1e999", kLargest},
        {"-1e400", -kLargest},
        {"1.7976931348623159e308", kLargest},  // rounds to infinity
        {"1e99999999999999999999", kLargest},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"2e-324", 0.0},
        {"-0.0", -0.0},
        {"-0e7", -0.0},
        {std::string("1").append(400, '0') + "e-50", kLargest},
        {std::string("0.").append(400, '0') + "1e+50", 0.0},
        {std::string("0.").append(150000, '0') + "1e1500000", kLargest},
        {std::string("1").append(300, '0') + ".5", 1e300},
    };
    ZbJsonParser parser;
    for (const auto& c : cases) {
        Value number = parser.fragmentWithString(c.text);
        // The message shows at most 40 characters because some texts run to thousands of digits.
        ASSERT_EQ(number.kind(), Value::Kind::Real) << c.text.substr(0, 40) << " " << parser.errorTraceDescription();
        // The bits are compared because -0.0 == 0.0 holds for doubles, so a plain comparison would
        // miss a lost sign.
        EXPECT_EQ(std::bit_cast<uint64_t>(number.doubleValue()), std::bit_cast<uint64_t>(c.real)) << c.text.substr(0, 40);
    }
}

TEST(ZbJsonParserTest, ReadsStringsAndEscapes) {
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    const Case cases[] = {
        {R"("plain")", "plain"},
        {R"("")", ""},
        {R"("\u00e9\/")", "\xC3\xA9/"},
        {R"("\"\\\b\f\n\r\t")", "\"\\\b\f\n\r\t"},
        {R"("\ud83c\udfb5")", "\xF0\x9F\x8E\xB5"},            // one supplementary character
        {R"("x\uD83C\uDFB5y")", "x\xF0\x9F\x8E\xB5y"},
        {R"("\u0000")", std::string_view("\0", 1)},
        {"\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 and a long tail\"", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 and a long tail"},
        {"\"\x7F\"", "\x7F"},
    };
    ZbJsonParser parser;
    for (const auto& c : cases) {
        // The copy must outlive the parser call, since view() points into its buffer.
        ExactBytes bytes(c.text);
        Value string = parser.fragmentWithString(bytes.view());
        ASSERT_TRUE(string.isString()) << c.text << " " << parser.errorTraceDescription();
        EXPECT_EQ(string.str(), c.expected) << c.text;
    }
}

TEST(ZbJsonParserTest, ReadsContainers) {
    Value empty = JSONValue("[]");
    EXPECT_TRUE(empty.isArray());
    EXPECT_EQ(empty.count(), 0u);
    empty = JSONValue("{ }");
    EXPECT_TRUE(empty.isDictionary());
    EXPECT_EQ(empty.count(), 0u);

    // A repeated key overwrites the earlier value but keeps the first position: a stays at entry 0
    // and now holds 3, and the count is 2.
    Value repeated = JSONValue(R"({"a":1,"b":2,"a":3})");
    ASSERT_EQ(repeated.count(), 2u);
    EXPECT_EQ(repeated.entries()[0].first.str(), "a");
    EXPECT_EQ(repeated["a"].intValue(), 3);
    EXPECT_EQ(repeated["b"].intValue(), 2);
}

// A reply read and written again comes out byte for byte as the server sent it.
TEST(ZbJsonParserTest, ServerReplyRoundTripsExactly) {
    Value reply = JSONValue(kServerStatusReply);
    ASSERT_TRUE(reply.isDictionary());
    Value result = reply["result"];
    // 124.3 has no exact double, so reading it through one could change the digits written back.
    EXPECT_EQ(result["info total duration"].decimalValue(), decimal("124.3"));
    EXPECT_TRUE(result["players_loop"].objectAtIndex(0)["uuid"].isNull());
    // Equality here needs more than right values: key order, the difference between "1" and 1, and
    // the compact spacing must all survive the trip.
    EXPECT_EQ(JSONRepresentation(reply), std::string(kServerStatusReply));
}

TEST(ZbJsonParserTest, TopLevelMustBeAContainerUnlessAFragmentIsAsked) {
    // Capturing starts before the first failure, so the line counts below also cover calls made on
    // the parser itself.
    LogCapture log;
    ZbJsonParser parser;
    EXPECT_TRUE(parser.objectWithString("123").isNil());
    EXPECT_EQ(traceOf(parser), (Trace{{4, "Valid fragment, but not JSON"}}));
    // The same text that just failed as an object succeeds as a fragment, and the success clears
    // the trace.
    EXPECT_EQ(parser.fragmentWithString("123").longLongValue(), 123);
    EXPECT_TRUE(parser.errorTrace().empty());

    EXPECT_TRUE(JSONValue("\"text\"").isNil());
    EXPECT_EQ(JSONFragmentValue("\"text\"").str(), "text");
    // Just one line so far: JSONValue logs its failure, while the parser's own failure above left
    // it to the caller to look at the trace.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("-JSONValue failed. Error trace is: ", 0), 0u);
    EXPECT_NE(log.lines()[0].find("\"Valid fragment, but not JSON\" (code 4)"), std::string::npos);

    EXPECT_TRUE(JSONFragmentValue("[1,]").isNil());
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[1].rfind("-JSONFragmentValue failed. Error trace is: ", 0), 0u);
    EXPECT_NE(log.lines()[1].find("Trailing comma disallowed in array"), std::string::npos);

    // A text nested far too deep fails with one line, not one per level.
    EXPECT_TRUE(JSONValue(std::string(600, '[') + std::string(600, ']')).isNil());
    ASSERT_EQ(log.lines().size(), 3u);
    // With a limit of 512 the 513th bracket fails, and each of the 512 open arrays adds its own
    // error. The log names the root cause and counts the rest.
    EXPECT_EQ(log.lines()[2],
              "-JSONValue failed. Error trace is: \"Nested too deep\" (code 7), and 512 more around it");
}

// Every malformed or cut-off text fails with its whole trace, innermost cause
// first. Each text is read from a buffer that ends exactly where it ends.
TEST(ZbJsonParserTest, RefusesMalformedText) {
    struct Case {
        std::string_view text;
        Trace trace;
    };
    const Case cases[] = {
        {"", {{11, "Unexpected end of string"}}},
        {" \t\n\v\f\r", {{11, "Unexpected end of string"}}},
        {"[", {{11, "End of input while parsing array"}}},
        {"[1", {{11, "End of input while parsing array"}}},
        {"[1,", {{11, "End of input while parsing array"}}},
        {"{", {{11, "End of input while parsing object"}}},
        {R"({"a":1)", {{11, "End of input while parsing object"}}},
        {"[1,]", {{9, "Trailing comma disallowed in array"}}},
        {R"({"a":1 , })", {{9, "Trailing comma disallowed in object"}}},
        {"01", {{2, "Leading 0 disallowed in number"}}},
        {"-01", {{2, "Leading 0 disallowed in number"}}},
        {"-", {{2, "No digits after initial minus"}}},
        {"-x", {{2, "No digits after initial minus"}}},
        {"1.", {{2, "No digits after decimal point"}}},
        {"1.e5", {{2, "No digits after decimal point"}}},
        {"1e", {{2, "No digits after exponent"}}},
        {"1e+", {{2, "No digits after exponent"}}},
        {"+1", {{2, "Leading + disallowed in number"}}},
        {".5", {{3, "Unrecognised leading character"}}},
        {"\xEF\xBB\xBF[]", {{3, "Unrecognised leading character"}}},
        {"\xC2\xA0[]", {{3, "Unrecognised leading character"}}},  // no-break space is no white space
        {"tru", {{3, "Expected 'true'"}}},
        {"nul", {{3, "Expected 'null'"}}},
        {"falsy", {{3, "Expected 'false'"}}},
        {"truex", {{10, "Garbage after JSON"}}},
        {R"("a","b")", {{10, "Garbage after JSON"}}},
        {"[] x", {{10, "Garbage after JSON"}}},
        {"[tru]", {{3, "Expected 'true'"}, {3, "Expected value while parsing array"}}},
        {"[1 2]", {{3, "Expected ',' or ']' after array element"}}},
        {R"({"a":1 "b":2})", {{3, "Expected ',' or '}' after object member"}}},
        {"{a:1}", {{3, "Object key string expected"}}},
        {R"({"a" 1})", {{3, "Expected ':' separating key and value"}}},
        {R"({"a":})", {{3, "Unrecognised leading character"}, {3, "Object value expected for key: a"}}},
        {R"({"a":[{"b":)",
         {{11, "Unexpected end of string"},
          {3, "Object value expected for key: b"},
          {3, "Expected value while parsing array"},
          {3, "Object value expected for key: a"}}},
        {R"("abc)", {{11, "Unexpected EOF while parsing string"}}},
        {R"("abc\n)", {{11, "Unexpected EOF while parsing string"}}},
        {R"("abc\)", {{11, "Unexpected EOF while parsing string"}}},
        {"\"a\tb\"", {{5, "Unescaped control character '0x9'"}}},
        {"\"a\x1f\"", {{5, "Unescaped control character '0x1f'"}}},
        {R"("\x")", {{8, "Illegal escape sequence '0x78'"}}},
        {R"("\udfb5")", {{6, "Invalid high character in surrogate pair"}, {6, "Broken unicode character"}}},
        {R"("\ud83cx")", {{6, "Missing low character in surrogate pair"}, {6, "Broken unicode character"}}},
        {R"("\ud83c\n")", {{6, "Missing low character in surrogate pair"}, {6, "Broken unicode character"}}},
        {R"("\ud83c\u12")",
         {{6, "Missing hex digit in quad"}, {6, "Missing low character in surrogate pair"}, {6, "Broken unicode character"}}},
        {R"("\ud83c\u0041")", {{6, "Invalid low surrogate char"}, {6, "Broken unicode character"}}},
        {R"("\u12g4")", {{6, "Missing hex digit in quad"}, {6, "Missing hex quad"}, {6, "Broken unicode character"}}},
        {R"("\u12)", {{6, "Missing hex digit in quad"}, {6, "Missing hex quad"}, {6, "Broken unicode character"}}},
        {R"({"\q":1})", {{8, "Illegal escape sequence '0x71'"}, {3, "Object key string expected"}}},
    };
    ZbJsonParser parser;
    for (const auto& c : cases) {
        ExactBytes bytes(c.text);
        EXPECT_TRUE(parser.fragmentWithString(bytes.view()).isNil()) << c.text;
        // Comparing the whole trace also shows that nothing is left from the previous case, as the
        // parser is reused.
        EXPECT_EQ(traceOf(parser), c.trace) << c.text;
    }
}

// Text from the network that is not UTF-8 is refused, never passed on.
TEST(ZbJsonParserTest, RefusesInvalidUtf8InStrings) {
    // The expected error is the same for all of these, even for the sequence cut off by the end of
    // the text, where a missing closing quote could have been reported instead. The last case puts
    // the damage after a run of valid characters, so a check that stopped early would miss it.
    const std::string_view cases[] = {
        "\"\x80\"",              // stray continuation byte
        "\"\xC3\"",              // cut-off sequence
        "\"\xC3",                // cut off by the end of the text
        "\"\xC0\xAF\"",          // overlong solidus
        "\"\xE0\x80\xAF\"",      // overlong, three bytes
        "\"\xED\xA0\x80\"",      // encoded surrogate
        "\"\xF4\x90\x80\x80\"",  // beyond U+10FFFF
        "\"\xF8\x88\x80\x80\x80\"",
        "\"\xFF\"",
        "\"valid for a while \xE2\x82\"",
    };
    ZbJsonParser parser;
    for (std::string_view text : cases) {
        ExactBytes bytes(text);
        EXPECT_TRUE(parser.fragmentWithString(bytes.view()).isNil()) << text;
        EXPECT_EQ(traceOf(parser), (Trace{{3, "Invalid UTF-8 in string"}})) << text;
    }
    // A damaged key is refused like a damaged value, with the object's own error added around it.
    EXPECT_TRUE(parser.objectWithString("{\"\xC3\":1}").isNil());
    EXPECT_EQ(traceOf(parser), (Trace{{3, "Invalid UTF-8 in string"}, {3, "Object key string expected"}}));
}

// The text ends at its first NUL byte, and nothing is read beyond its size.
TEST(ZbJsonParserTest, TextEndsAtItsSizeOrItsFirstNul) {
    ZbJsonParser parser;
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the NUL; a plain literal turned into a string would
    // already stop there, and the parser would never see them.
    EXPECT_EQ(parser.objectWithString("[1]\0garbage"s).count(), 1u);
    EXPECT_TRUE(parser.objectWithString("[1,\0 2]"s).isNil());
    EXPECT_EQ(traceOf(parser), (Trace{{11, "End of input while parsing array"}}));
    EXPECT_TRUE(parser.objectWithString("\"a\0b\""s).isNil());
    EXPECT_EQ(traceOf(parser), (Trace{{11, "Unexpected EOF while parsing string"}}));

    // The views below end in the middle of a longer text with no terminator after them. The first
    // five bytes are the complete "[1,2]"; the first three are "[1,", which must fail although the
    // missing bytes follow in memory.
    std::string_view text = "[1,2]xyz";
    EXPECT_EQ(parser.objectWithString(text.substr(0, 5)).count(), 2u);
    EXPECT_TRUE(parser.objectWithString(text.substr(0, 3)).isNil());

    // A default view has a null data pointer and gets code 12, whereas an empty but non-null text
    // gets code 11.
    EXPECT_TRUE(parser.fragmentWithString(std::string_view()).isNil());
    EXPECT_EQ(traceOf(parser), (Trace{{12, "Input was 'nil'"}}));
}

TEST(ZbJsonParserTest, EachErrorLeadsBackToTheOneBefore) {
    ZbJsonParser parser;
    EXPECT_TRUE(parser.objectWithString(R"({"a":[tru]})").isNil());
    const auto& trace = parser.errorTrace();
    ASSERT_EQ(trace.size(), 3u);
    // The innermost error has no cause; each later one points to the very object before it in the
    // trace, not to an equal copy.
    EXPECT_EQ(trace[0]->underlyingError(), nullptr);
    EXPECT_EQ(trace[1]->underlyingError(), trace[0]);
    EXPECT_EQ(trace[2]->underlyingError(), trace[1]);
    for (const auto& error : trace) EXPECT_EQ(error->domain(), ZbJsonBase::kErrorDomain);

    // The next call starts a fresh trace, and a success leaves none.
    EXPECT_TRUE(parser.objectWithString("[").isNil());
    // A size of 1 proves the three errors above are gone, since a trace that grew would hold four.
    EXPECT_EQ(parser.errorTrace().size(), 1u);
    EXPECT_TRUE(parser.objectWithString("[]").isArray());
    EXPECT_TRUE(parser.errorTrace().empty());
}

TEST(ZbJsonParserTest, ObserversHearTraceChanges) {
    ZbJsonParser parser;
    std::vector<std::pair<size_t, size_t>> changes;
    Registration heard = parser.addObserver("errorTrace", &changes, [&](std::string_view, const Value& oldValue, const Value& newValue) {
        changes.emplace_back(oldValue.count(), newValue.count());
        if (newValue.count() != 0) {
            // The trace is already updated when the observer runs, so a callback that reads the
            // parser sees the new state.
            EXPECT_EQ(newValue.lastObject().objectAs<Error>(), parser.errorTrace().back());
        }
    });
    EXPECT_TRUE(parser.objectWithString("[tru]").isNil());
    EXPECT_TRUE(parser.objectWithString("[]").isArray());
    // Errors are announced one by one as the parser unwinds, so observers see a partial trace
    // before the final one. The success then clears both errors in a single change. Starting the
    // first call with an empty trace announces nothing.
    EXPECT_EQ(changes, (std::vector<std::pair<size_t, size_t>>{{0, 1}, {1, 2}, {2, 0}}));
}

TEST(ZbJsonParserTest, NestingLimit) {
    ZbJsonParser parser;
    EXPECT_EQ(parser.maxDepth(), 512u);
    // The limit is inclusive: 512 levels pass and the 513th fails.
    EXPECT_TRUE(parser.objectWithString(nestedArrays(512)).isArray());

    EXPECT_TRUE(parser.objectWithString(nestedArrays(513)).isNil());
    Trace trace = traceOf(parser);
    // One error for the bracket that went too deep plus one for each of the 512 arrays around it.
    ASSERT_EQ(trace.size(), 513u);
    EXPECT_EQ(trace.front(), (std::pair<int64_t, std::string>(7, "Nested too deep")));
    EXPECT_EQ(trace.back(), (std::pair<int64_t, std::string>(3, "Expected value while parsing array")));

    // Objects count towards the same limit as arrays, so 513 of them around a single number must
    // fail too.
    std::string objects;
    for (int i = 0; i < 513; ++i) objects += "{\"a\":";
    objects.append("1").append(513, '}');
    EXPECT_TRUE(parser.objectWithString(objects).isNil());
    EXPECT_EQ(traceOf(parser).front().second, "Nested too deep");

    parser.setMaxDepth(2);
    EXPECT_TRUE(parser.objectWithString("[[1]]").isArray());
    EXPECT_TRUE(parser.objectWithString("[[[1]]]").isNil());

    // Zero lifts the caller's limit, yet kNestingLimit still applies; nesting of exactly that
    // depth is accepted.
    parser.setMaxDepth(0);
    EXPECT_TRUE(parser.objectWithString(nestedArrays(ZbJsonBase::kNestingLimit)).isArray());
}

// Without a limit of the caller's, deep input still ends in an error rather
// than in a stack overflow.
TEST(ZbJsonParserTest, UnlimitedDepthStillStopsAtTheNestingLimit) {
    ZbJsonParser parser;
    parser.setMaxDepth(0);
    // The depth is far above the built-in limit, so the parser must stop on the way down and not
    // after reading all the brackets.
    EXPECT_TRUE(parser.objectWithString(nestedArrays(100000)).isNil());
    EXPECT_EQ(traceOf(parser).front(), (std::pair<int64_t, std::string>(7, "Nested too deep")));
    // Each array open at the limit adds one error to the first, so the trace's length is bounded
    // by the limit and not by the input.
    EXPECT_EQ(parser.errorTrace().size(), size_t(ZbJsonBase::kNestingLimit) + 1);
}

}  // namespace
}  // namespace hv
