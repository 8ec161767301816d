#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Foundation/StringComparison.h"

namespace hv {
namespace {

constexpr unsigned caseless = CaseInsensitiveCompare;
constexpr unsigned numeric = NumericCompare;
constexpr unsigned diacriticless = DiacriticInsensitiveCompare;
constexpr unsigned forced = ForcedOrderingCompare;
// The option sets of the library lists.
constexpr unsigned listsFull = caseless | numeric | diacriticless | forced;  // 705
constexpr unsigned listsLetters = caseless | diacriticless;                  // 129
constexpr unsigned listsNumbers = caseless | numeric | diacriticless;        // 193

// Each case is checked both ways round: b against a gives the opposite.
TEST(StringComparisonTest, OrdersByTheOptionBits) {
    struct Case {
        std::string a, b;
        unsigned options;
        int expected;
    };
    const Case cases[] = {
        // Literal: by UTF-16 unit, so upper case before lower, digits as characters.
        {"a", "b", 0, -1},
        {"a", "B", 0, 1},
        {"abc", "abc", 0, 0},
        {"2", "10", 0, 1},
        {"\xC3\xA9", "e", 0, 1},
        {"e\xCC\x81", "\xC3\xA9", 0, -1},  // decomposed é is another text
        {"\xF0\x9F\x8E\xB5", "\xEF\xBF\xBD", 0, -1},  // a surrogate pair sorts before U+FFFD
        {"\xF0\x9F\x8E\xB5", "\xEE\x80\x80", 0, -1},
        {"\xEE\x80\x80", "\xEE\x80\x81", 0, -1},
        {"a", "B", 2 | 8, 1},  // bits other than the four are ignored
        // Case-insensitive: accents still count.
        {"a", "B", caseless, -1},
        {"abc", "ABC", caseless, 0},
        {"\xC3\xA9", "E", caseless, 1},
        {"2", "10", caseless, 1},
        // Diacritic-insensitive: case still counts, lower case first.
        {"\xC3\xA9", "e", diacriticless, 0},
        {"r\xC3\xA9sum\xC3\xA9", "resume", diacriticless, 0},
        {"\xC3\xA9", "E", diacriticless, -1},
        // Both: base letters only, composed or not.
        {"\xC3\x89mile", "emile", listsLetters, 0},
        {"e\xCC\x81", "\xC3\xA9", listsLetters, 0},
        {"apple", "Zebra", listsLetters, -1},
        {"file02", "file2", listsLetters, -1},
        // Numeric: digit runs by value.
        {"2", "10", numeric, -1},
        {"file2", "file10", numeric, -1},
        {"file10", "file9", numeric, 1},
        {"a2", "A2", numeric, -1},
        {"file02", "File2", listsNumbers, 0},
        {"Track 9", "track 10", listsNumbers, -1},
        // Forced ordering: ties under the other bits are broken by accents,
        // case, digits as characters and finally the bytes.
        {"abc", "ABC", listsFull, -1},
        {"\xC3\xA9", "e", listsFull, 1},
        {"file02", "file2", listsFull, -1},
        {"e\xCC\x81", "\xC3\xA9", listsFull, -1},
        {"abc", "abc", listsFull, 0},
        {"file2", "file10", listsFull, -1},
        {"a", "A", forced, 1},
        // Empty texts.
        {"", "", listsFull, 0},
        {"", "a", listsFull, -1},
        {"", "a", 0, -1},
        {"", "", listsLetters, 0},
        // Ill-formed UTF-8 compares, as U+FFFD and then by its bytes.
        {"\xFF", "\xFF", listsFull, 0},
        {"\xFF", "\xFE", listsFull, 1},
        {"\xFF", "\xFE", listsLetters, 0},
        {"caf\xC3", "caf", listsNumbers, 1},
        {"a\x80" "b", "a\x80" "b", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareStrings(c.a, c.b, c.options), c.expected) << '"' << c.a << "\" \"" << c.b << "\" " << c.options;
        EXPECT_EQ(compareStrings(c.b, c.a, c.options), -c.expected) << '"' << c.b << "\" \"" << c.a << "\" " << c.options;
    }
}

// Whatever order the rows come in, a sort with forced ordering gives one order.
TEST(StringComparisonTest, ForcedOrderingSortsTiesTheSameWayWhateverTheirOrder) {
    const std::vector<std::string> expected = {"emile", "Emile", "\xC3\xA9mile", "\xC3\x89mile", "Track 1", "track 9", "Track 10"};
    std::vector<std::string> names = expected;
    std::sort(names.begin(), names.end());
    do {
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end(),
                  [](const std::string& a, const std::string& b) { return compareStrings(a, b, listsFull) < 0; });
        ASSERT_EQ(sorted, expected);
    } while (std::next_permutation(names.begin(), names.end()));
}

}  // namespace
}  // namespace hv
