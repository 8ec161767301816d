/*
 * Tests the reader for string tables, in which a token line is followed by indented lines of
 * language and text. One fixture with many odd lines is read with both kinds of line end, and
 * small texts cover unusable input and stray carriage returns.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "Classes/values/NSDictionaryHovra.h"
#include "Platform/Storage/FileSystem.h"

namespace hv {
namespace {

// The last line has no line end on purpose, so the reader must also finish an entry at the end of
// the text.
const char* const fixture =
    "\tEN\tBefore any token\n"
    "# A comment line\n"
    "HELLO\n"
    "\tEN\tHello\n"
    "\tDE\tHallo  # the rest is a comment\n"
    "  FR\tBonjour\n"
    "\tEN\tHi\n"
    "EMPTY\n"
    "\t# only comments and blank lines follow\n"
    "\n"
    "   \n"
    "TABS  # a token line may carry a comment\n"
    "\tEN\tOne\tTwo\n"
    "\tDE\t\tLeading tab\n"
    "\tXX\n"
    "\tYY\t\n"
    "AGAIN\n"
    "\tEN\told\n"
    "\tDE\tdropped with the old token\n"
    "AGAIN\n"
    "\tEN\tnew\n"
    "AGAIN\n"
    "LAST\n"
    "\tEN\tEnd";

// EMPTY is left out because it has no entries, XX and YY because they have no text. HELLO keeps
// the later of its two EN lines. AGAIN starts afresh at its second appearance, but the third,
// without entries, does not erase it.
Value expectedStrings() {
    return Value::dictionary({
        {"HELLO", Value::dictionary({{"EN", "Hi"}, {"DE", "Hallo"}, {"FR", "Bonjour"}})},
        {"TABS", Value::dictionary({{"EN", "One\tTwo"}, {"DE", "\tLeading tab"}})},
        {"AGAIN", Value::dictionary({{"EN", "new"}})},
        {"LAST", Value::dictionary({{"EN", "End"}})},
    });
}

std::string writeFixture(const std::string& name, const std::string& text) {
    std::string path = FileSystem::joinPath(FileSystem::homeDirectory(), name);
    EXPECT_TRUE(FileSystem::writeFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end())));
    return path;
}

TEST(StringsFileTest, ReadsTokensWithTheirEntriesWhateverTheLineEnds) {
    const std::string unixText = fixture;
    // Both files hold the same content, so one expected value serves for both.
    const std::string windowsText = std::regex_replace(unixText, std::regex("\n"), "\r\n");
    for (const auto& [name, text] : {std::pair{"unix.txt", unixText}, std::pair{"windows.txt", windowsText}}) {
        Value strings = dictionaryFromTabSeparatedFile(writeFixture(name, text));
        ASSERT_TRUE(strings.isDictionary()) << name;
        EXPECT_TRUE(strings.isEqual(expectedStrings())) << name << ": " << strings.description();
        // isEqual compares the contents; the order of the keys, that of the tokens in the file, is
        // checked separately.
        std::vector<std::string> tokens;
        for (const Value& token : strings.allKeys()) tokens.push_back(token.string());
        EXPECT_EQ(tokens, (std::vector<std::string>{"HELLO", "TABS", "AGAIN", "LAST"})) << name;
    }
}

TEST(StringsFileTest, GivesNilForNothingUsable) {
    EXPECT_TRUE(dictionaryFromTabSeparatedFile(FileSystem::joinPath(FileSystem::homeDirectory(), "absent.txt")).isNil());
    const char* const texts[] = {
        "",
        "ONLY\nTOKENS\n# and comments\n",
        "\tEN\tentries without a token\n",
        // Not UTF-8: nothing of it is trusted.
        "HELLO\n\tEN\tHello\n\tDE\tGr\xFC\xDF\x65\n",
        "HELLO\n\tEN\t\xE2\x82\n",
    };
    for (const char* text : texts) EXPECT_TRUE(dictionaryFromTabSeparatedText(text).isNil()) << text;
}

TEST(StringsFileTest, KeepsACarriageReturnThatDoesNotEndALine) {
    // Only the last carriage return belongs to the line end. The one before it and the one inside
    // the text stay.
    Value strings = dictionaryFromTabSeparatedText("T\n\tEN\ta\rb\r\r\n");
    EXPECT_EQ(strings["T"]["EN"].string(), "a\rb\r");
}

}  // namespace
}  // namespace hv
