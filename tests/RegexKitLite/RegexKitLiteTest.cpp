/*
 * Tests the RegexKitLite string functions by calling them on Value texts and comparing the results
 * with worked examples. Most tests keep rows of text, pattern and expected result in a table and
 * loop over them, printing the row's inputs on a mismatch. Returned arrays pass through strings()
 * to become plain vectors, and calls expected to raise pass through raised(), which hands the
 * exception back for checks of its name and reason. Misuse of arguments raises, whereas a pattern
 * that does not compile raises nothing and shows in the return value, such as nil, false or -1,
 * and in the optional error.
 */
#include <gtest/gtest.h>
#include <unicode/utypes.h>

#include <string>
#include <vector>
#include "Classes/RegexKitLite/RegexKitLite.h"

namespace hv {
namespace {

// Copies the items in order, so that one EXPECT_EQ checks count, order and text together. It reads
// just the text of an item, so tests where nil matters ask isNil() or isArray() themselves.
std::vector<std::string> strings(const Value& array) {
    std::vector<std::string> out;
    for (const Value& item : array.items()) out.push_back(item.string());
    return out;
}

using Strings = std::vector<std::string>;

// Runs fn, which must raise, and returns the exception.
template <class Fn>
RKLException raised(Fn fn) {
    try {
        fn();
    } catch (const RKLException& exception) {
        // The exception object ends with the handler, so the caller gets a copy and can check
        // several fields later. An exception of another type is not caught here and fails the test
        // through GoogleTest.
        return exception;
    }
    // ADD_FAILURE records the failure and goes on. A fatal ASSERT would return without a value,
    // which a function with a return type cannot do.
    ADD_FAILURE() << "nothing was raised";
    return RKLException("", "", "");
}

// ---- the three operations the system uses ----

TEST(RegexKitLite, IsMatchedByRegexSearchesAnywhere) {
    struct Case {
        const char* text;
        const char* pattern;
        bool matched;
    } cases[] = {
        {"see http://example.com/x now", "https?://\\S+", true},  // in the middle, no anchors
        {"nothing here", "https?://", false},
        {"", "a*", true},  // an empty match is a match
        {"ABC", "^abc$", false},
        {"abc", "b", true},
    };
    for (const Case& c : cases) EXPECT_EQ(isMatchedByRegex(c.text, c.pattern), c.matched) << c.text << " " << c.pattern;
    // The same text and pattern fail in the table above, so the match here rests on RKLCaseless.
    EXPECT_TRUE(isMatchedByRegex("ABC", "^abc$", RKLCaseless, Range::whole(), nullptr));
}

// With a*, "baa" matches emptily at 0, then "aa" from 1 to 3, then emptily at the end: three
// items. With x*, "ab" matches emptily at 0, 1 and 2, so a text of two units gives three items.
TEST(RegexKitLite, ComponentsMatchedByRegexListsEveryMatch) {
    struct Case {
        const char* text;
        const char* pattern;
        Strings expected;
    } cases[] = {
        {"a1b22c333", "\\d+", {"1", "22", "333"}},
        {"no digits", "\\d+", {}},
        // Empty matches advance one unit and come out as empty strings.
        {"baa", "a*", {"", "aa", ""}},
        {"ab", "x*", {"", "", ""}},
    };
    for (const Case& c : cases) {
        Value result = componentsMatchedByRegex(c.text, c.pattern);
        // No match gives an empty array; nil is kept for a pattern that does not compile. The
        // assertion stops the test before strings() walks something that is no array.
        ASSERT_TRUE(result.isArray()) << c.text;
        EXPECT_EQ(strings(result), c.expected) << c.text << " " << c.pattern;
    }
    // The last argument picks the group taken from each match: group 2 is the "v" of "k=v" and the
    // "y" of "x=y".
    EXPECT_EQ(strings(componentsMatchedByRegex("k=v; x=y", "(\\w)=(\\w)", 2)), (Strings{"v", "y"}));
    // A group that took no part gives the empty string here.
    EXPECT_EQ(strings(componentsMatchedByRegex("a b1", "\\w(\\d)?", 1)), (Strings{"", "1"}));
}

TEST(RegexKitLite, StringByMatchingCapture) {
    struct Case {
        const char* text;
        const char* pattern;
        int capture;
        Value expected;
    } cases[] = {
        {"name=hovra", "name=(\\w+)", 1, "hovra"},
        {"name=hovra", "name=(\\w+)", 0, "name=hovra"},
        {"ab", "a(x)?b", 1, Value()},  // the group took no part
        {"ab", "a(x*)b", 1, ""},       // the group matched nothing
        {"zzz", "name=(\\w+)", 1, Value()},
    };
    for (const Case& c : cases) {
        Value result = stringByMatching(c.text, c.pattern, c.capture);
        // Nil means that nothing matched or the group took no part, the empty string that the
        // group matched no characters. Nil is compared apart from the text to keep a(x)?b and
        // a(x*)b distinct.
        EXPECT_EQ(result.isNil(), c.expected.isNil()) << c.pattern;
        EXPECT_EQ(result.string(), c.expected.string()) << c.pattern;
    }
    // The pattern has one group, so 0 and 1 are the valid captures. Both 2 and, further down, -1
    // must raise instead of giving nil, which would read as "no match".
    RKLException bad = raised([] { stringByMatching("ab", "a(b)", 2); });
    EXPECT_EQ(bad.name(), "NSInvalidArgumentException");
    EXPECT_EQ(bad.reason(), "*** -[NSString stringByMatching:capture:]: The capture argument is not valid.");
    EXPECT_EQ(raised([] { stringByMatching("ab", "a(b)", -1); }).name(), "NSInvalidArgumentException");
}

// ---- positions ----

TEST(RegexKitLite, PositionsAreUtf16UnitsAroundNonBmpCharacters) {
    // In units the emoji is 0 and 1, the space 2, "caf" 3 to 5, é 6, the next space 7 and "abc" 8
    // to 10, so the length is 11.
    Value text = "\xF0\x9F\x98\x80 caf\xC3\xA9 abc";  // U+1F600 takes two units, é one
    // Counting UTF-8 bytes would put "abc" at 11 and counting code points at 7; 8 is right for
    // UTF-16 units alone.
    EXPECT_EQ(rangeOfRegex(text, "abc"), (Range{8, 3}));
    EXPECT_EQ(rangeOfRegex(text, "caf(.)", 1), (Range{6, 1}));
    EXPECT_EQ(stringByMatching(text, "caf(.)", 1).string(), "\xC3\xA9");
    EXPECT_EQ(stringByMatching(text, "^.").string(), "\xF0\x9F\x98\x80");  // one code point, whole
    // A range counts units too: from unit 3 on, the emoji is out of sight.
    EXPECT_EQ(stringByMatching(text, "^\\w+", RKLNoOptions, Range{3, Range::WholeLength}, 0, nullptr).string(),
              "caf\xC3\xA9");
    // Units 3 to 10 take in the whole of "abc". One unit less ends the range before the "c", and
    // the search must not look past it to complete the match.
    EXPECT_EQ(rangeOfRegex(text, "abc", Range{3, 8}), (Range{8, 3}));
    EXPECT_EQ(rangeOfRegex(text, "abc", Range{3, 7}), Range::none());
}

TEST(RegexKitLite, RangeOfRegexAndRangesBeyondTheText) {
    EXPECT_EQ(rangeOfRegex("hello", "l+"), (Range{2, 2}));
    EXPECT_EQ(rangeOfRegex("hello", "z"), Range::none());
    EXPECT_EQ(rangeOfRegex("hello", "l", Range{5, 0}), Range::none());  // an empty range at the end is fine
    // "hello" has 5 units. {6, 0} starts beyond the end though it is empty, and {2, 4} would end
    // at 6. Range::none() is a result, not a valid place to search, and WholeLength is accepted as
    // a length but not as a location.
    for (Range range : {Range{6, 0}, Range{2, 4}, Range::none(), Range{Range::WholeLength, 1}}) {
        RKLException error = raised([&] { rangeOfRegex("hello", "l", range); });
        EXPECT_EQ(error.name(), "NSRangeException");
        EXPECT_EQ(error.reason(), "*** -[NSString rangeOfRegex:inRange:]: Range or index out of bounds.");
    }
}

// ---- misuse and compile failures ----

TEST(RegexKitLite, NilArgumentsRaiseNamingTheMethodOnce) {
    // A nil pattern and a nil text raise under different names: the pattern is an invalid
    // argument, the text an internal inconsistency. The reasons are compared in full, so a method
    // prefix that is missing, doubled or taken from another overload fails.
    RKLException nilPattern = raised([] { isMatchedByRegex("text", Value()); });
    EXPECT_EQ(nilPattern.name(), "NSInvalidArgumentException");
    EXPECT_EQ(nilPattern.reason(), "*** -[NSString isMatchedByRegex:]: The regular expression argument is NULL.");
    // what() must carry the same text as reason(), so code that catches a plain std::exception
    // still learns which method was misused.
    EXPECT_STREQ(nilPattern.what(), nilPattern.reason().c_str());

    RKLException nilText = raised([] { componentsMatchedByRegex(Value(), "a"); });
    EXPECT_EQ(nilText.name(), "NSInternalInconsistencyException");
    EXPECT_EQ(nilText.reason(), "*** -[NSString componentsMatchedByRegex:]: The match string argument is NULL.");

    RKLException nilReplacement = raised([] { stringByReplacingOccurrencesOfRegex("a", "a", Value()); });
    EXPECT_EQ(nilReplacement.reason(),
              "*** -[NSString stringByReplacingOccurrencesOfRegex:withString:]: The replacement string argument is "
              "NULL.");
    // The reason starts with "+" here, not "-", since captureCountForRegex: is named as a class
    // method that has no text to search.
    RKLException nilCount = raised([] { captureCountForRegex(Value()); });
    EXPECT_EQ(nilCount.reason(), "*** +[NSString captureCountForRegex:]: The regular expression argument is NULL.");
    // Even a pattern that would not compile is checked after the arguments.
    EXPECT_EQ(raised([] { isMatchedByRegex(Value(), "("); }).name(), "NSInternalInconsistencyException");
}

TEST(RegexKitLite, PatternThatDoesNotCompileRaisesNothing) {
    // The group is never closed, so compiling fails. Each call below shows what its function
    // returns in that case.
    Value bad = "a(b";
    EXPECT_FALSE(isMatchedByRegex("ab", bad));
    EXPECT_TRUE(componentsMatchedByRegex("ab", bad).isNil());
    EXPECT_TRUE(stringByMatching("ab", bad, 1).isNil());  // no capture test without a pattern
    EXPECT_EQ(rangeOfRegex("ab", bad), Range::none());
    EXPECT_TRUE(componentsSeparatedByRegex("ab", bad).isNil());
    EXPECT_TRUE(stringByReplacingOccurrencesOfRegex("ab", bad, "x").isNil());
    EXPECT_TRUE(dictionaryByMatchingRegex("ab", bad, {{"k", 9}}).isNil());
    Value text = "ab";
    // -1 marks the failed compile, because 0 is the answer for a valid pattern that replaced
    // nothing. The text must come through unchanged.
    EXPECT_EQ(replaceOccurrencesOfRegex(text, bad, "x"), -1);
    EXPECT_EQ(text.string(), "ab");
    // -1 again, since 0 is a real count for a pattern without groups.
    EXPECT_EQ(captureCountForRegex(bad), -1);
    EXPECT_FALSE(isRegexValid(bad));
    // The range is still tested against the text.
    EXPECT_EQ(raised([&] { isMatchedByRegex("ab", bad, Range{1, 5}); }).name(), "NSRangeException");
}

TEST(RegexKitLite, CompileErrorDescribesTheFailure) {
    // The error starts out filled, so the checks below prove that the failing call replaced it and
    // did not just leave an old one standing.
    ErrorPtr error = Error::make("stale", 1, "from an earlier call");
    EXPECT_FALSE(isMatchedByRegex("ab", "ab[c", RKLNoOptions, Range::whole(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "RKLICURegexErrorDomain");
    EXPECT_EQ(error->code(), int64_t(U_REGEX_MISSING_CLOSE_BRACKET));
    EXPECT_EQ(error->localizedDescription(), "There was an error compiling the regular expression.");
    const Value& info = error->userInfo();
    EXPECT_EQ(info["RKLICURegexRegex"].string(), "ab[c");
    EXPECT_EQ(info["RKLICURegexErrorName"].string(), "U_REGEX_MISSING_CLOSE_BRACKET");
    EXPECT_EQ(info["RKLICURegexErrorCode"].intValue(), int(U_REGEX_MISSING_CLOSE_BRACKET));
    EXPECT_EQ(info["RKLICURegexRegexOptions"].intValue(), 0);
    EXPECT_EQ(info["RKLICURegexLine"].intValue(), 1);
    // The expected sentence is built from the same userInfo entries. The test thus ties the
    // message to the offset and context reported beside it, without fixing the exact column ICU
    // gives.
    EXPECT_EQ(info["NSLocalizedFailureReason"].string(),
              "The error U_REGEX_MISSING_CLOSE_BRACKET occurred at line 1, column " +
                  info["RKLICURegexOffset"].stringValue() + ": " + info["RKLICURegexPreContext"].string() + "<<HERE>>" +
                  info["RKLICURegexPostContext"].string());

    // A later success resets the error.
    EXPECT_TRUE(isMatchedByRegex("ab", "a", RKLNoOptions, Range::whole(), &error));
    EXPECT_FALSE(error);
    // The error is null again at this point, so a function that returns a count must fill it as
    // the matching functions do.
    EXPECT_EQ(captureCountForRegex("(", RKLNoOptions, &error), -1);
    EXPECT_TRUE(error);
}

TEST(RegexKitLite, CaptureCountAndValidity) {
    // Groups are counted by their opening parentheses, nested ones included: (a), (b(c)) and (c)
    // make 3. The (?:a) below captures nothing and counts as 0.
    EXPECT_EQ(captureCountForRegex("(a)(b(c))"), 3);
    EXPECT_EQ(captureCount("(?:a)b"), 0);
    EXPECT_EQ(captureCountWithOptions("(a)", RKLCaseless, nullptr), 1);
    EXPECT_TRUE(isRegexValid("a+"));
    EXPECT_FALSE(isRegexValidWithOptions("a+", 0x40000000u, nullptr));  // not a flag ICU knows
}

// ---- replacing ----

TEST(RegexKitLite, ReplacementTemplates) {
    // In a template $n stands for group n, $0 for the whole match, and a backslash makes the next
    // character literal. No match returns the text itself, not nil, and x* on "ab" puts a "-" at
    // 0, 1 and 2, giving "-a-b-".
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"John Smith", "(\\w+) (\\w+)", "$2, $1", "Smith, John"},
        {"a1b2", "\\d", "<$0>", "a<1>b<2>"},
        {"a.b", "\\.", "\\$", "a$b"},
        {"abc", "x", "y", "abc"},
        {"aaa", "a", "", ""},
        {"ab", "x*", "-", "-a-b-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stringByReplacingOccurrencesOfRegex(c.text, c.pattern, c.replacement).string(), c.expected) << c.text;
    // With a range only the range's text comes back.
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex("aXbXc", "X", "-", Range{1, 3}).string(), "-b-");
    // Units 1 to 3 of "aXbXc" are "XbX". Without a match the result is still cut to the range and
    // not the full text.
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex("aXbXc", "z", "-", Range{1, 3}).string(), "XbX");
}

TEST(RegexKitLite, ReplacementLongerThanTheFirstGuess) {
    // Each of the 200 characters becomes 60, so the result has 12000. Room judged by the length of
    // the text would be far too small, and growing it must neither lose nor repeat output.
    std::string text(200, 'a');
    std::string replacement(60, 'b');
    Value result = stringByReplacingOccurrencesOfRegex(text, "a", replacement);
    EXPECT_EQ(result.string(), std::string(200 * 60, 'b'));
}

TEST(RegexKitLite, ReplacementWithAMissingGroupIsAnEngineFailure) {
    // The pattern compiles and has one group; the template's $2 fails only once a match is being
    // replaced. It therefore raises under the engine's own exception name, and not as an invalid
    // argument.
    RKLException error = raised([] { stringByReplacingOccurrencesOfRegex("ab", "(a)", "$2"); });
    EXPECT_EQ(error.name(), "RKLICURegexException");
    // The number comes from ICU's constant, so the test follows the ICU headers it is built with.
    EXPECT_EQ(error.reason(), std::string("*** -[NSString stringByReplacingOccurrencesOfRegex:withString:]: ICU "
                                          "regular expression error #") +
                                  std::to_string(int(U_INDEX_OUTOFBOUNDS_ERROR)) + ", U_INDEX_OUTOFBOUNDS_ERROR.");
    EXPECT_EQ(error.userInfo()["RKLICURegexReplacementString"].string(), "$2");
    EXPECT_EQ(error.userInfo()["RKLICURegexSubjectString"].string(), "ab");
    // The cache stays usable afterwards.
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex("ab", "(a)", "[$1]").string(), "[a]b");
}

TEST(RegexKitLite, ReplaceInPlace) {
    Value text = "\xF0\x9F\x98\x80 one two three";
    Value before = text;
    // "one" is at units 3 to 5 and "two" at 7 to 9, so the range of 7 units from 3 holds just
    // these words. Unlike stringByReplacingOccurrencesOfRegex, the text outside the range stays in
    // place.
    EXPECT_EQ(replaceOccurrencesOfRegex(text, "(\\w+)", "<$1>", Range{3, 7}), 2);
    EXPECT_EQ(text.string(), "\xF0\x9F\x98\x80 <one> <two> three");
    EXPECT_EQ(before.string(), "\xF0\x9F\x98\x80 one two three");  // other holders keep the old text

    Value unchanged = "abc";
    EXPECT_EQ(replaceOccurrencesOfRegex(unchanged, "x", "y"), 0);
    EXPECT_EQ(unchanged.string(), "abc");

    // The old and the new text have the same length, so length alone cannot tell them apart. The
    // last pattern matches both signs, and a search of the old text would list "-" instead of "+".
    Value again = "a-b-c";
    EXPECT_EQ(replaceOccurrencesOfRegex(again, "-", "+", RKLNoOptions, Range::whole(), nullptr), 2);
    EXPECT_EQ(again.string(), "a+b+c");
    // The changed text is searched as itself, not as the text cached before.
    EXPECT_EQ(strings(componentsMatchedByRegex(again, "\\+|-")), (Strings{"+", "+"}));
}

// ---- splitting and collections ----

TEST(RegexKitLite, ComponentsSeparatedByRegex) {
    // An empty text gives no pieces at all, not one empty piece. In "a1b22c" the second separator
    // is "22" but its group holds just the first digit, so "2" is listed once.
    struct Case {
        const char* text;
        const char* pattern;
        Strings expected;
    } cases[] = {
        {",a,b", ",", {"", "a", "b"}},  // a leading empty piece is kept
        {"a,b,", ",", {"a", "b"}},      // a trailing one is not
        {"abc", ",", {"abc"}},
        {"", ",", {}},
        {"a1b22c", "(\\d)\\d?", {"a", "1", "b", "2", "c"}},  // each piece followed by the groups
        {"abc", "x*", {"a", "b", "c"}},                      // no empty piece from an empty match at a piece's end
        {"axb", "x*", {"a", "b"}},
    };
    for (const Case& c : cases) {
        Value result = componentsSeparatedByRegex(c.text, c.pattern);
        ASSERT_TRUE(result.isArray()) << c.text;
        EXPECT_EQ(strings(result), c.expected) << "'" << c.text << "' by " << c.pattern;
    }
    // Units 2 to 4 are "b,c"; the pieces outside the range do not appear.
    EXPECT_EQ(strings(componentsSeparatedByRegex("a,b,c,d", ",", Range{2, 3})), (Strings{"b", "c"}));
}

TEST(RegexKitLite, CaptureComponents) {
    // Only the first match is read, with the whole match at index 0 and the groups after it, so an
    // index is also a group number.
    EXPECT_EQ(strings(captureComponentsMatchedByRegex("x=1 y=2", "(\\w)=(\\d)")), (Strings{"x=1", "x", "1"}));
    EXPECT_EQ(captureComponentsMatchedByRegex("none", "(\\w)=(\\d)").count(), 0u);

    // In "y= " the optional digit is absent. Its place is held by an empty string, which keeps the
    // inner arrays at three items.
    Value all = arrayOfCaptureComponentsMatchedByRegex("x=1 y= z=3", "(\\w)=(\\d)?");
    ASSERT_EQ(all.count(), 3u);
    EXPECT_EQ(strings(all.objectAtIndex(0)), (Strings{"x=1", "x", "1"}));
    EXPECT_EQ(strings(all.objectAtIndex(1)), (Strings{"y=", "y", ""}));
    EXPECT_EQ(strings(all.objectAtIndex(2)), (Strings{"z=3", "z", "3"}));
    EXPECT_TRUE(arrayOfCaptureComponentsMatchedByRegex("", "a").isArray());
}

TEST(RegexKitLite, Dictionaries) {
    // After "id=7" comes ";" and not " name=", so the optional part is skipped and group 3 with
    // it.
    Value first =
        dictionaryByMatchingRegex("id=7; name=x", "id=(\\d)( name=(\\w*))?", {{"id", 1}, {"name", 3}, {"all", 0}});
    // Group 3 took no part: its key is left out.
    EXPECT_EQ(first, Value::dictionary({{"id", "7"}, {"all", "id=7"}}));

    // For "b=" the group \d* does take part and matches nothing, so "value" is kept with an empty
    // string. That is the difference from a group that was skipped, whose key is absent.
    Value all = arrayOfDictionariesByMatchingRegex("a=1, b=, c=3", "(\\w)=(\\d*)", {{"key", 1}, {"value", 2}});
    EXPECT_EQ(all, Value::array({Value::dictionary({{"key", "a"}, {"value", "1"}}),
                                 Value::dictionary({{"key", "b"}, {"value", ""}}),
                                 Value::dictionary({{"key", "c"}, {"value", "3"}})}));
    // Without a match both functions return an empty collection; dictionaryByMatchingRegex
    // returned nil above for a pattern that did not compile.
    EXPECT_EQ(dictionaryByMatchingRegex("zzz", "(a)", {{"k", 1}}), Value::dictionary());
    EXPECT_EQ(arrayOfDictionariesByMatchingRegex("zzz", "(a)", {{"k", 1}}), Value::array());

    // This overload takes parallel arrays: keys[i] names the text of group captures[i], and the
    // final count of 2 covers both.
    Value keys[] = {"word", "digit"};
    int captures[] = {1, 2};
    EXPECT_EQ(
        dictionaryByMatchingRegex("ab12", "([a-z]+)(\\d+)", RKLNoOptions, Range::whole(), nullptr, keys, captures, 2),
        Value::dictionary({{"word", "ab"}, {"digit", "12"}}));
}

TEST(RegexKitLite, DictionaryKeysAndCapturesAreChecked) {
    const char* method = "*** -[NSString dictionaryByMatchingRegex:withKeysAndCaptures:]: ";
    // Positions in these messages count from 1. The nil key is the second of two pairs, and it
    // raises even though the first pair is valid.
    EXPECT_EQ(raised([] {
                  dictionaryByMatchingRegex("ab", "(a)", {{"k", 1}, {Value(), 0}});
              }).reason(),
              std::string(method) + "The capture key (key 2 of 2) is NULL.");
    // The pattern has one group, so capture 2 does not exist. The message gives both the capture
    // asked for (2) and its position in the list (1 of 1).
    EXPECT_EQ(raised([] {
                  dictionaryByMatchingRegex("ab", "(a)", {{"k", 2}});
              }).reason(),
              std::string(method) + "The capture argument 2 (capture 1 of 1) for key 'k' is not valid.");
    int captures[] = {1};
    Value keys[] = {"k"};
    // The arrays are null while the count is 1, so the argument must be refused before an entry is
    // read. The reason names the long selector, as the array overload was called.
    EXPECT_EQ(raised([&] {
                  arrayOfDictionariesByMatchingRegex("a", "(a)", RKLNoOptions, Range::whole(), nullptr, nullptr,
                                                     captures, 1);
              }).reason(),
              "*** -[NSString arrayOfDictionariesByMatchingRegex:options:range:error:withKeys:forCaptures:count:]: "
              "The keys argument is NULL.");
    EXPECT_EQ(raised([&] {
                  dictionaryByMatchingRegex("a", "(a)", RKLNoOptions, Range::whole(), nullptr, keys, nullptr, 1);
              }).name(),
              "NSInvalidArgumentException");
}

TEST(RegexKitLite, AtMostSixtyTwoKeyPairsAreRead) {
    RKLKeysAndCaptures pairs;
    // The keys k0 to k62 are distinct, so none overwrites another and the count below equals the
    // number of pairs read. All use capture 0, which is valid for a pattern without groups.
    for (int i = 0; i < 63; ++i) pairs.push_back({Value(std::string("k").append(std::to_string(i))), 0});
    Value result = dictionaryByMatchingRegex("a", "a", pairs);
    // Reading stops after k61. The 63rd pair is dropped without raising.
    EXPECT_EQ(result.count(), 62u);
    EXPECT_TRUE(result["k62"].isNil());
}

}  // namespace
}  // namespace hv
