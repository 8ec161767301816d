#include "Platform/UI/Font.h"
#include "Platform/UI/StringDrawing.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// Liberation Sans has Arial's (and so Helvetica's) metrics, in units of
// 2048 per em: ascent 1854 plus descent 434 make a line; "Hello" advances
// H 1479 + e 1139 + l 455 + l 455 + o 1139 = 4667, a space 569. Sizes are
// rounded up to whole points.
TEST(TextMeasureTest, OneLineSizesFollowTheFontsMetrics) {
    struct Case {
        const char* text;
        double pointSize;
        bool bold;
        Size expected;
    };
    const Case cases[] = {
        {"Hello", 17, false, {39, 19}},                    // 38.74 x 18.99
        {"Hello", 34, false, {78, 38}},                    // 77.47 x 37.98
        {"Hello Hello", 17, false, {83, 19}},              // 82.2
        {"Synchronizing Cache...", 17, true, {188, 19}},   // bold advances 22532: 187.03
        {"", 17, false, {0, 19}},
    };
    for (const Case& c : cases) {
        auto font = c.bold ? Font::boldSystemFontOfSize(c.pointSize) : Font::systemFontOfSize(c.pointSize);
        EXPECT_EQ(sizeWithFont(c.text, *font), c.expected) << c.text << " " << c.pointSize;
    }
}

TEST(TextMeasureTest, WrappingKeepsWholeLinesThatFitTheBox) {
    struct Case {
        Size box;
        LineBreakMode mode;
        Size expected;
    };
    const Case cases[] = {
        {{80, 1000}, LineBreakMode::WordWrap, {39, 57}},   // three lines of "Hello"
        {{80, 40}, LineBreakMode::WordWrap, {39, 38}},     // two lines fit the height
        {{80, 10}, LineBreakMode::WordWrap, {39, 19}},     // at least one line
        {{200, 1000}, LineBreakMode::WordWrap, {126, 19}}, // all on one line: 125.67
        {{60, 1000}, LineBreakMode::TailTruncation, {60, 19}},
    };
    auto font = Font::systemFontOfSize(17);
    for (const Case& c : cases) {
        Size size = sizeWithFont("Hello Hello Hello", *font, c.box, c.mode);
        if (c.mode == LineBreakMode::TailTruncation) {
            EXPECT_LE(size.width, c.expected.width);
            EXPECT_EQ(size.height, c.expected.height);
        } else {
            EXPECT_EQ(size, c.expected) << c.box.width << " x " << c.box.height;
        }
    }
}

TEST(TextMeasureTest, AdjustToFitShrinksTheFontDownToTheMinimum) {
    struct Case {
        double width;
        double minimum;
        double expectedFontSize;
        double expectedWidth;
    };
    const Case cases[] = {
        {100, 10, 17, 39},  // fits already
        {30, 10, 13, 30},   // 4667 / 2048 x 13 = 29.62
        {30, 15, 15, 30},   // stops at the minimum, cut to the width
    };
    auto font = Font::systemFontOfSize(17);
    for (const Case& c : cases) {
        double actual = 0;
        Size size = sizeWithFont("Hello", *font, c.minimum, &actual, c.width, LineBreakMode::TailTruncation);
        EXPECT_EQ(actual, c.expectedFontSize) << c.width << " " << c.minimum;
        EXPECT_EQ(size.width, c.expectedWidth) << c.width << " " << c.minimum;
    }
}

}  // namespace
}  // namespace hv
