/*
 * Checks how logSafe makes a text fit for one log line: controls, backslashes and malformed bytes
 * are escaped, readable Unicode is kept, and long texts are cut.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Log.h"

namespace hv {
namespace {

TEST(LogSafeTest, EscapesWhatCouldEndForgeOrDriveALine) {
    // A valid UTF-8 control such as U+009B is escaped as a code point, but malformed bytes,
    // including an encoded surrogate, one by one.
    const std::pair<std::string, std::string> cases[] = {
        {"Kitchen", "Kitchen"},
        {"Études 音楽 🎵", "Études 音楽 🎵"},
        {"a\nb\r\tc", "a\\nb\\r\\tc"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
        {"AC\\DC", "AC\\\\DC"},
        {"csi\xc2\x9b" "2J", "csi\\u009b2J"},
        {"latin \xe9 and \xed\xa0\x80", "latin \\xe9 and \\xed\\xa0\\x80"},
        {"nbsp\xc2\xa0ok", "nbsp\xc2\xa0ok"},
    };
    for (const auto& [text, safe] : cases) EXPECT_EQ(logSafe(text), safe) << testing::PrintToString(text);
}

TEST(LogSafeTest, CutsALongTextAtItsCharactersWithAnEllipsis) {
    EXPECT_EQ(logSafe(std::string(200, 'x')), std::string(200, 'x'));
    EXPECT_EQ(logSafe(std::string(201, 'x')), std::string(200, 'x') + "\u2026");
    std::string wide;
    for (int i = 0; i < 250; ++i) wide += "音";
    std::string cut = logSafe(wide, 10);
    // Ten characters of three bytes each make 30 bytes.
    EXPECT_EQ(cut, wide.substr(0, 30) + "\u2026");
}

}  // namespace
}  // namespace hv
