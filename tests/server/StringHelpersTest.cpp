/*
 * Pins down three text helpers with fixed inputs and results: hashing, number parsing and joining
 * a URL with a path component.
 */
#include <gtest/gtest.h>

#include "Classes/values/NSStringHovra.h"

namespace hv {
namespace {

TEST(StringHelpersTest, SHA1HashIsLowerCaseHexOfTheUtf8Bytes) {
    EXPECT_EQ(getSHA1Hash("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(getSHA1Hash(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // These two bytes are one letter in UTF-8; the hash takes the bytes, not the letter.
    EXPECT_EQ(getSHA1Hash("\xC3\xA4"), "961fa22f61a56e19f3f5f8867901ac8cf5e6d11f");
}

// The divisor is 4294967295, not 2 to the 32nd: 4294967300 leaves 5, and 4294967295 itself leaves
// 0. A negative rest wraps around, so -1 becomes 4294967295.
TEST(StringHelpersTest, UnsignedIntValueReducesModuloAllOnes) {
    struct Case {
        const char* text;
        uint32_t expected;
    };
    const Case cases[] = {
        {"4294967295", 0u},          {"4294967296", 1u},
        {"4294967300", 5u},          {"-1", 4294967295u},
        {"4294967294", 4294967294u}, {"  +12abc", 12u},
        {"abc", 0u},                 {"", 0u},
        // Texts beyond 64 bits are held at the limit before the reduction.
        {"99999999999999999999", 2147483647u},
        {"-9223372036854775808", 2147483648u},
    };
    for (const Case& c : cases) EXPECT_EQ(unsignedIntValue(c.text), c.expected) << c.text;
}

// At most one slash is dropped from the component: "//x" after a closing slash keeps its second
// one.
TEST(StringHelpersTest, URLPathJoinPutsOneSlashAtTheSeam) {
    struct Case {
        const char* base;
        const char* component;
        const char* expected;
    };
    const Case cases[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"},
        {"a", "/", "a/"},    {"a/", "/", "a/"}, {"a", "", "a/"},    {"http://h:9000/", "//x", "http://h:9000//x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stringByAppendingURLPathComponent(c.base, c.component), c.expected) << c.base << " + " << c.component;
}

}  // namespace
}  // namespace hv
