/*
 * Exercises the regex functions that hand each match or separated piece to a block, and those that
 * build a new string from what the block returns. The block gets a slot count with parallel arrays
 * of strings and ranges, slot 0 being the whole match and the later ones its capture groups, plus
 * a stop flag it may set. Recorder flattens those calls into text so that a whole enumeration
 * compares as one list. The last tests separate two kinds of failure: a pattern that does not
 * compile is reported through the return value and the error, while invalid arguments throw
 * RKLException.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/RegexKitLite/RegexKitLite.h"

namespace hv {
namespace {

using Strings = std::vector<std::string>;

// What a block saw, one line per call: "text@location+length|..." per slot.
struct Recorder {
    // Grows by one entry per block call, so its size also tells a block how many calls there have
    // been.
    std::vector<std::string> calls;
    // The strings pointer may be null, when the caller asked for ranges alone, but the ranges are
    // read unconditionally.
    void record(size_t count, const Value* strings, const Range* ranges) {
        std::string line;
        for (size_t i = 0; i < count; ++i) {
            if (i) line += "|";
            if (strings) line += strings[i].string();
            // A group that took no part in the match has a not-found range, which must stay
            // distinct from an empty match such as "@0+0".
            if (ranges[i].isNotFound()) {
                line += "@none";
            } else {
                line.append("@").append(std::to_string(ranges[i].location));
                line.append("+").append(std::to_string(ranges[i].length));
            }
        }
        calls.push_back(line);
    }
};

// Ranges count UTF-16 units, not bytes or characters: the leading four-byte character takes units
// 0 and 1 and the space unit 2, so "a1" starts at 3. In the second match the optional digit is
// absent, so its slot is still passed, with an empty string and no range.
TEST(RegexBlockEnumeration, MatchesWithGroupsAndRanges) {
    Recorder seen;
    EXPECT_TRUE(enumerateStringsMatchedByRegex(
        "\xF0\x9F\x98\x80 a1 b", "(\\w)(\\d)?",
        [&](size_t count, const Value* strings, const Range* ranges, bool*) { seen.record(count, strings, ranges); }));
    EXPECT_EQ(seen.calls, (Strings{"a1@3+2|a@3+1|1@4+1", "b@6+1|b@6+1|@none"}));
}

// A separator at the very start yields an empty first piece: ",a;b" splits at 0 and 2 into "", "a"
// and "b".
TEST(RegexBlockEnumeration, SeparatedPiecesAndStop) {
    Recorder seen;
    EXPECT_TRUE(enumerateStringsSeparatedByRegex(
        ",a;b", "[,;]", [&](size_t count, const Value* s, const Range* r, bool*) { seen.record(count, s, r); }));
    EXPECT_EQ(seen.calls, (Strings{"@0+0", "a@1+1", "b@3+1"}));

    seen.calls.clear();
    // The flag is set during the second call, so "3" is never reported. Stopping early still
    // counts as success, and the function returns true.
    EXPECT_TRUE(
        enumerateStringsMatchedByRegex("1 2 3", "\\d", [&](size_t count, const Value* s, const Range* r, bool* stop) {
            seen.record(count, s, r);
            *stop = seen.calls.size() == 2;
        }));
    EXPECT_EQ(seen.calls, (Strings{"1@0+1", "2@2+1"}));
}

TEST(RegexBlockEnumeration, BlocksMayUseTheFacadeThemselves) {
    // The block uses the very pattern being enumerated on other texts: the
    // enumeration must neither deadlock nor lose its place.
    Value pattern = "(\\w+)=(\\w+)";
    std::vector<std::string> seen;
    EXPECT_TRUE(
        enumerateStringsMatchedByRegex("a=1 b=2 c=3", pattern, [&](size_t, const Value* s, const Range*, bool*) {
            // For the match "a=1", s[2] is "1", so the inner search runs on "x=1" and gives "1"
            // back. The replacement below then turns "a=1" into "a:1".
            std::string inner = stringByMatching("x=" + s[2].string(), pattern, 2).string();
            EXPECT_EQ(componentsMatchedByRegex("k=v k=w", pattern).count(), 2u);
            Value replaced = stringByReplacingOccurrencesOfRegex(
                s[0], pattern,
                [&](size_t, const Value* t, const Range*, bool*) { return Value(t[1].string() + ":" + inner); });
            seen.push_back(replaced.string());
        }));
    EXPECT_EQ(seen, (Strings{"a:1", "b:2", "c:3"}));
}

TEST(RegexBlockEnumeration, ReplacingWithABlock) {
    // Reads slot 1, so a pattern that can match must have a capture group when used with this
    // block. The "\\d" patterns below have none, but they find nothing in their texts and the
    // block is not called.
    auto upper = [](size_t, const Value* s, const Range*, bool*) {
        std::string text = s[1].string();
        for (char& c : text) c = char(toupper(c));
        return Value(text);
    };
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex("a-bc-d", "(\\w+)", upper).string(), "A-BC-D");
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex("no match", "\\d", upper).string(), "no match");
    // nil replaces with nothing; a stop keeps the rest as it was.
    int calls = 0;
    // The value returned by the stopping call is still used: "1" and "2" are both removed, and "3"
    // is left because the second call set the flag.
    Value result =
        stringByReplacingOccurrencesOfRegex("1a2b3c", "\\d", [&](size_t, const Value*, const Range*, bool* stop) {
            *stop = ++calls == 2;
            return Value();
        });
    EXPECT_EQ(result.string(), "ab3c");
    // Only the range is worked on and returned.
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex("ab cd ef", "(\\w+)", RKLNoOptions, Range{3, 2}, nullptr,
                                                  RKLRegexEnumerationNoOptions, upper)
                  .string(),
              "CD");

    Value text = "\xF0\x9F\x98\x80 x y";
    // The in-place form changes its argument and returns the number of replacements. The text
    // before the matches takes two UTF-16 units but four bytes, so this also checks that it is
    // copied over intact.
    EXPECT_EQ(replaceOccurrencesOfRegex(text, "(\\w)", upper), 2);
    EXPECT_EQ(text.string(), "\xF0\x9F\x98\x80 X Y");
    Value same = "abc";
    EXPECT_EQ(replaceOccurrencesOfRegex(same, "\\d", upper), 0);
    EXPECT_EQ(same.string(), "abc");
    Value ranged = "aa aa";
    // WholeLength with a nonzero location reaches from there to the end of the text, so the first
    // "aa" is neither changed nor counted.
    EXPECT_EQ(replaceOccurrencesOfRegex(ranged, "(a)", RKLNoOptions, Range{3, Range::WholeLength}, nullptr,
                                        RKLRegexEnumerationNoOptions, upper),
              2);
    EXPECT_EQ(ranged.string(), "aa AA");
}

TEST(RegexBlockEnumeration, EnumerationOptions) {
    Recorder seen;
    // With captured strings not required, the block gets a null strings pointer and has to work
    // from the ranges.
    EXPECT_TRUE(enumerateStringsMatchedByRegex("ab", "b", RKLNoOptions, Range::whole(), nullptr,
                                               RKLRegexEnumerationCapturedStringsNotRequired,
                                               [&](size_t count, const Value* s, const Range* r, bool*) {
                                                   EXPECT_EQ(s, nullptr);
                                                   seen.record(count, s, r);
                                               }));
    EXPECT_EQ(seen.calls, (Strings{"@1+1"}));

    auto noop = [](size_t, const Value*, const Range*, bool*) {};
    // Option values that enumeration does not accept must throw before any matching result is
    // delivered. 0x400 is refused here, while the replacement call at the end accepts 0xC00, which
    // contains that bit.
    for (RKLRegexEnumerationOptions bad : {0x1u, 0x1000u, 0xA00u, 0x400u}) {
        try {
            enumerateStringsMatchedByRegex("ab", "b", RKLNoOptions, Range::whole(), nullptr, bad, noop);
            // Reached only if the call did not throw, so a silently accepted value fails the test.
            ADD_FAILURE() << "accepted " << bad;
        } catch (const RKLException& e) {
            EXPECT_EQ(e.name(), "NSInvalidArgumentException");
            EXPECT_EQ(e.reason(),
                      "*** -[NSString enumerateStringsMatchedByRegex:options:inRange:error:enumerationOptions:"
                      "usingBlock:]: The RKLRegexEnumerationOptions argument is not valid.");
        }
    }
    // Releasing the returned string is a replacement option.
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex("ab", "b", RKLNoOptions, Range::whole(), nullptr, 0xC00,
                                                  [](size_t, const Value* s, const Range*, bool*) { return s[0]; })
                  .string(),
              "ab");
}

TEST(RegexBlockEnumeration, FailuresAndMisuse) {
    auto noop = [](size_t, const Value*, const Range*, bool*) {};
    ErrorPtr error;
    bool called = false;
    // A pattern that does not compile returns false, fills in the error and leaves the block
    // uncalled. The replacing forms report the same failure as a nil string or as -1, which keeps
    // it apart from 0, meaning no match.
    EXPECT_FALSE(enumerateStringsMatchedByRegex("ab", "(", RKLNoOptions, Range::whole(), &error,
                                                RKLRegexEnumerationNoOptions,
                                                [&](size_t, const Value*, const Range*, bool*) { called = true; }));
    EXPECT_FALSE(called);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription(), "There was an error compiling the regular expression.");
    EXPECT_TRUE(stringByReplacingOccurrencesOfRegex("ab", "(", [](size_t, const Value*, const Range*, bool*) {
                    return Value("x");
                }).isNil());
    Value text = "ab";
    EXPECT_EQ(replaceOccurrencesOfRegex(text, "(", [](size_t, const Value*, const Range*, bool*) { return Value(); }),
              -1);

    try {
        // A nil pattern is a misuse and throws instead of returning false. The message names the
        // short form that was called, not the longer one with options.
        enumerateStringsSeparatedByRegex("ab", Value(), noop);
        ADD_FAILURE();
    } catch (const RKLException& e) {
        EXPECT_EQ(e.reason(),
                  "*** -[NSString enumerateStringsSeparatedByRegex:usingBlock:]: The regular expression argument is "
                  "NULL.");
    }
    try {
        // The range ends at 1 + 2 = 3, past the two units of "ab".
        enumerateStringsMatchedByRegex("ab", "a", RKLNoOptions, Range{1, 2}, nullptr, 0, noop);
        ADD_FAILURE();
    } catch (const RKLException& e) {
        EXPECT_EQ(e.name(), "NSRangeException");
    }
}

}  // namespace
}  // namespace hv
