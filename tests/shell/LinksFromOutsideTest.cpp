#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Classes/app/LinksFromOutside.h"

namespace hv {
namespace {

std::string repeated(const std::string& text, size_t times) {
    std::string result;
    for (size_t i = 0; i < times; ++i) result += text;
    return result;
}

struct ArgumentCase {
    std::string argument;
    // The fault named; none for a link the program opens.
    std::optional<std::string> fault;
};

// A link argument is what the program opens from outside: the first link in
// it, the program's scheme in front or not, or the Facebook log-in coming
// back. Anything else is named for what it is.
TEST(LinksFromOutsideTest, AnArgumentIsALinkTheProgramOpensOrItsFaultIsNamed) {
    const std::string web = "http://radio.example/";
    const ArgumentCase cases[] = {
        {"hovra://http://127.0.0.1:9/radio/live.mp3", std::nullopt},
        {"hovra:https://open.example/track/12", std::nullopt},
        {"zudu://http://radio.example/live.mp3", std::nullopt},
        {"zudu:spotify:track:4uLU6hMCjMI75M1A2tKUQC", std::nullopt},
        {"https://radio.example/live.mp3", std::nullopt},
        {"spotify:track:4uLU6hMCjMI75M1A2tKUQC", std::nullopt},
        {"fb482915730046621://authorize#access_token=T&expires_in=3600", std::nullopt},
        {web + std::string(LinksFromOutside::kLongestLink - web.size(), 'a'), std::nullopt},
        {"http://radio.example/\xff\xfe", "the link is not valid UTF-8"},
        {"http://radio.example/caf\xc3", "the link is not valid UTF-8"},
        {"", "the link is empty"},
        {web + std::string(LinksFromOutside::kLongestLink + 1 - web.size(), 'a'), "the link is longer than 4096 bytes"},
        {"not a url", "'not a url' is no link Hovra opens (a web or music link, hovra: in front or not)"},
        {"/home/user/Music/track.mp3",
         "'/home/user/Music/track.mp3' is no link Hovra opens (a web or music link, hovra: in front or not)"},
        {"file:///home/user/Music/track.mp3",
         "'file:///home/user/Music/track.mp3' is no link Hovra opens (a web or music link, hovra: in front or not)"},
        {"hovra://radio.example", "'hovra://radio.example' is no link Hovra opens (a web or music link, hovra: in front or not)"},
        // What the terminal would obey, or what would end the line, shows escaped; a long text is cut short.
        {"radio\n\x1b[2Jnews\t\\", "'radio\\n\\x1b[2Jnews\\t\\\\' is no link Hovra opens (a web or music link, hovra: in front or not)"},
        {"radio \xc2\x9b" "2J", "'radio \\u009b2J' is no link Hovra opens (a web or music link, hovra: in front or not)"},
        {std::string(LinksFromOutside::kLongestLink, 'a'),
         "'" + std::string(LinksFromOutside::kShownCharacters, 'a') +
             "\u2026' is no link Hovra opens (a web or music link, hovra: in front or not)"},
        {repeated("\u00e9", LinksFromOutside::kShownCharacters + 1),
         "'" + repeated("\u00e9", LinksFromOutside::kShownCharacters) +
             "\u2026' is no link Hovra opens (a web or music link, hovra: in front or not)"},
    };
    for (const ArgumentCase& c : cases) EXPECT_EQ(LinksFromOutside::faultOf(c.argument), c.fault) << c.argument.substr(0, 80);
}

}  // namespace
}  // namespace hv
