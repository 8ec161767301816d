#include "Platform/Foundation/PercentEscaping.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hv {
namespace {

// Each escaper's set over the same texts: a query component (the browser
// lookups), a URL text, a URL inside the image proxy's query (the artwork
// loader's set) and a form field (the stand-in web engine's posts).
TEST(PercentEscapingTest, EachCallersSetOverTheSameTexts) {
    struct Case {
        std::string text;
        const char* component;
        const char* urlText;
        const char* proxied;
        const char* formField;
    };
    const Case cases[] = {
        {"", "", "", "", ""},
        {"aZ09-._~*", "aZ09-._~%2A", "aZ09-._~*", "aZ09-._~*", "aZ09-._%7E*"},
        {"a b+c", "a%20b%2Bc", "a%20b+c", "a%20b+c", "a+b%2Bc"},
        {"&=?/:#", "%26%3D%3F%2F%3A%23", "&=?/:%23", "%26=%3F%2F%3A%23", "%26%3D%3F%2F%3A%23"},
        {"%<>\"[]\\^`{|}", "%25%3C%3E%22%5B%5D%5C%5E%60%7B%7C%7D", "%25%3C%3E%22%5B%5D%5C%5E%60%7B%7C%7D",
         "%25%3C%3E%22[]%5C%5E%60%7B%7C%7D", "%25%3C%3E%22%5B%5D%5C%5E%60%7B%7C%7D"},
        {"\xc3\xa9", "%C3%A9", "%C3%A9", "%C3%A9", "%C3%A9"},
        {std::string("\x01\x7f\x00", 3), "%01%7F%00", "%01%7F%00", "%01%7F%00", "%01%7F%00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percentEscapedComponent(c.text), c.component) << c.text;
        EXPECT_EQ(percentEscapedURLText(c.text), c.urlText) << c.text;
        EXPECT_EQ(percentEscapedPrintable(c.text, " \"%<>\\^`{|}/:&?#"), c.proxied) << c.text;
        EXPECT_EQ(percentEscapedFormField(c.text), c.formField) << c.text;
    }
    EXPECT_EQ(percentEscapedComponent("a b/c", "/ "), "a b/c");
}

// Lenient decoding keeps a broken escape as it is; strict decoding (the
// link checker's, which then wants UTF-8) gives nothing for it.
TEST(PercentEscapingTest, DecodingLenientAndStrict) {
    struct Case {
        const char* text;
        const char* lenient;
        std::optional<std::string> strict;
    };
    const Case cases[] = {
        {"a%20b", "a b", "a b"},     {"%2520", "%20", "%20"},         {"%C3%a9", "\xc3\xa9", "\xc3\xa9"},
        {"%e9", "\xe9", "\xe9"},     {"100%", "100%", std::nullopt},  {"%zz", "%zz", std::nullopt},
        {"%4", "%4", std::nullopt},  {"+", "+", "+"},                 {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percentDecoded(c.text), c.lenient) << c.text;
        EXPECT_EQ(percentDecodedStrictly(c.text), c.strict) << c.text;
    }
}

}  // namespace
}  // namespace hv
