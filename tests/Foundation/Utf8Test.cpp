#include <gtest/gtest.h>

#include "Platform/Foundation/Utf8.h"

namespace hv {
namespace {

// Each maximal ill-formed subpart becomes one U+FFFD, as the JSON writer
// writes it; well-formed text converts unchanged.
TEST(Utf8Test, IllFormedSubpartsBecomeOneReplacementCharacterEach) {
    struct Case {
        std::string_view utf8;
        std::u16string_view utf16;
        bool valid;
    };
    const Case cases[] = {
        {"a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d", u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd", false},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
        {"caf\xE9", u"caf\uFFFD", false},
        {"\xE2\x82", u"\uFFFD", false},
        {"caf\xC3\xA9 \xF0\x9F\x8E\xB5", u"caf\u00E9 \U0001F3B5", true},
        {"", u"", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(utf16Length(c.utf8), c.utf16.size()) << c.utf8;
        EXPECT_EQ(isValidUtf8(c.utf8), c.valid) << c.utf8;
    }
}

}  // namespace
}  // namespace hv
