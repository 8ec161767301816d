/*
 * Checks a facade that holds one parser and one writer: its settings must reach them, and a
 * failure inside either must come back to the caller. A failed call yields nil or an empty result,
 * fills the caller's error pointer if one is given, and replaces the facade's trace. Each case
 * builds its own facade, so no trace or setting carries over.
 */
#include <gtest/gtest.h>

#include "Classes/JSON/ZBJSON.h"
#include "JsonTestSupport.h"

namespace hv {
namespace {

TEST(ZBJSONTest, SettingsReachItsComponents) {
    ZBJSON json;
    EXPECT_EQ(json.maxDepth(), 512u);
    json.setMaxDepth(3);
    EXPECT_EQ(json.jsonParser().maxDepth(), 3u);
    EXPECT_EQ(json.jsonWriter().maxDepth(), 3u);
    // Three open arrays meet the limit of 3 exactly and pass; the fourth level fails, in reading
    // here and in writing below.
    EXPECT_TRUE(json.objectWithString("[[[]]]").isArray());
    EXPECT_TRUE(json.objectWithString("[[[[]]]]").isNil());
    EXPECT_FALSE(json.stringWithObject(Value::array({Value::array({Value::array({Value::array()})})})));

    json.setHumanReadable(true);
    json.setSortKeys(true);
    EXPECT_TRUE(json.jsonWriter().humanReadable());
    EXPECT_TRUE(json.jsonWriter().sortKeys());
    EXPECT_EQ(json.stringWithObject(Value::dictionary({{"b", 1}, {"a", 2}})), "{\n  \"a\" : 2,\n  \"b\" : 1\n}");
}

// A failure hands the component's trace to the facade and its last error to
// the caller; a success leaves both as they were.
TEST(ZBJSONTest, FailuresReportTheComponentsTrace) {
    ZBJSON json;
    ErrorPtr error;
    EXPECT_TRUE(json.objectWithString("[tru]", &error).isNil());
    EXPECT_EQ(traceOf(json), (Trace{{3, "Expected 'true'"}, {3, "Expected value while parsing array"}}));
    ASSERT_TRUE(error);
    // The caller gets the outermost error, the last in the trace; the root cause is reached
    // through underlyingError().
    EXPECT_EQ(error, json.errorTrace().back());
    EXPECT_EQ(error->underlyingError()->localizedDescription(), "Expected 'true'");

    ErrorPtr untouched = error;
    EXPECT_EQ(json.fragmentWithString("5", &error).intValue(), 5);
    EXPECT_EQ(error, untouched);
    EXPECT_EQ(json.errorTrace().size(), 2u);
    // The facade keeps a copy: the component's next call does not change it.
    EXPECT_TRUE(json.jsonParser().errorTrace().empty());

    EXPECT_FALSE(json.stringWithObject(Value("text"), &error));
    EXPECT_EQ(error->code(), 4);
    EXPECT_EQ(json.stringWithFragment(Value("text"), &error), "\"text\"");
    EXPECT_TRUE(json.objectWithString("5", nullptr).isNil());
    // One entry, not several: the new failure replaces the older trace instead of adding to it.
    EXPECT_EQ(traceOf(json), (Trace{{4, "Valid fragment, but not JSON"}}));
}

TEST(ZBJSONTest, AllowScalarChoosesFragmentOrObject) {
    ZBJSON json;
    // The flag picks the rule for one call: true accepts a bare 7, false demands an array or
    // dictionary.
    EXPECT_EQ(json.objectWithString("7", true, nullptr).intValue(), 7);
    EXPECT_TRUE(json.objectWithString("7", false, nullptr).isNil());
    EXPECT_EQ(json.stringWithObject(Value(7), true, nullptr), "7");
    ErrorPtr error;
    EXPECT_FALSE(json.stringWithObject(Value(7), false, &error));
    EXPECT_EQ(error->localizedDescription(), "Not valid type for JSON");
}

TEST(ZBJSONTest, ObserversHearTheFacadesTrace) {
    ZBJSON json;
    int changes = 0;
    Registration heard = json.addObserver("errorTrace", &changes, [&](std::string_view, const Value&, const Value& newValue) {
        ++changes;
        EXPECT_EQ(newValue.count(), 1u);
    });
    // An unclosed array fails with a single error, hence one change to an array of one.
    EXPECT_TRUE(json.objectWithString("[").isNil());
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace hv
