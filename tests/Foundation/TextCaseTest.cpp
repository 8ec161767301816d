#include <gtest/gtest.h>

#include "Platform/Foundation/TextCase.h"

namespace hv {
namespace {

TEST(TextCaseTest, UppercasedFirstCharacterTakesTheWholeCharacterAsAPersonSeesIt) {
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {"\xC3\xA9mile", "\xC3\x89"},                    // émile: É
        {"e\xCC\x81mile", "\xC3\x89"},                   // decomposed: composed É
        {"abba", "A"},
        {"42nd Street", "4"},
        {"\xC3\x9F", "SS"},                              // ß
        {"istanbul", "I"},                               // no Turkish dotted İ
        {"\xC7\x86" "emal", "\xC7\x84"},                 // ǆ: Ǆ
        {"\xCF\x89mega", "\xCE\xA9"},                    // ω: Ω
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD ok", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},  // emoji with its skin tone
        {"", ""},
        {"\xFF" "abc", "\xEF\xBF\xBD"},
        {"\xE2\x82", "\xEF\xBF\xBD"},
        {"a\xFF", "A"},
    };
    for (const auto& c : cases) EXPECT_EQ(uppercasedFirstCharacter(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace hv
