/*
 * Checks that cutting text, either at a whole separator string or at any one character of a set,
 * gives one part more than there are cuts, so empty parts count and empty text gives a single
 * empty part.
 */
#include "Platform/Foundation/TextScan.h"

#include <gtest/gtest.h>

namespace hv {
namespace {

using Parts = std::vector<std::string>;

TEST(TextScanTest, ComponentsKeepEmptyPartsAndTheTextWithoutSeparator) {
    struct Case {
        std::string_view text, separator;
        Parts parts;
    };
    // Matches run from the left without overlapping: "aaa" at "aa" is one cut, leaving "" and "a".
    for (const Case& c : {
             Case{"a//b", "/", {"a", "", "b"}},
             Case{"/a/", "/", {"", "a", ""}},
             Case{"abc", "/", {"abc"}},
             Case{"", "/", {""}},
             Case{"x sid=1 sid=2", "sid=", {"x ", "1 ", "2"}},
             Case{"aaa", "aa", {"", "a"}},
         })
        EXPECT_EQ(componentsSeparatedBy(c.text, c.separator), c.parts) << c.text << " at " << c.separator;
}

TEST(TextScanTest, ComponentsCutAtAnyOfTheCharacters) {
    EXPECT_EQ(componentsSeparatedByAny("a/b,c//", "/,"), (Parts{"a", "b", "c", "", ""}));
    EXPECT_EQ(componentsSeparatedByAny("abc", "/,"), (Parts{"abc"}));
    EXPECT_EQ(componentsSeparatedByAny("", "/,"), (Parts{""}));
}

}  // namespace
}  // namespace hv
