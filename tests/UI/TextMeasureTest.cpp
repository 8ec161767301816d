#include "Platform/UI/Font.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/StringDrawing.h"
#include "Platform/UI/TextLayout.h"
#include "Platform/UI/TextLayoutCache.h"
#include "Platform/UI/ViewRenderer.h"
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

// A view that draws one line at a point over a width, as the menu rows
// draw theirs.
class PointDrawing : public View {
public:
    PointDrawing(std::string text, double width, double minFontSize)
        : View(Rect{0, 0, 400, 60}), text_(std::move(text)), width_(width), minFontSize_(minFontSize) {}
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect&) override {
        context.setFillColor(Color::rgb255(10, 20, 30));
        drawAtPoint(context, text_, {5, 20}, width_, *Font::boldSystemFontOfSize(17), minFontSize_, &actualFontSize,
                    LineBreakMode::MiddleTruncation, BaselineAdjustment::AlignBaselines);
    }
    double actualFontSize = 0;

private:
    std::string text_;
    double width_, minFontSize_;
};

// Drawing at a point shrinks the font down to the minimum until the line
// fits the width, then truncates; a shrunk line keeps the baseline of the
// font asked for. Each drawing is noted in the view's record with its box,
// font and colour, and a new drawing replaces the record.
TEST(TextMeasureTest, DrawingAtAPointShrinksThenTruncatesAndIsRecorded) {
    // "Hello" in bold 17 is 40.65 points wide (advances 4779 per 2048).
    struct Case {
        const char* what;
        double width, minFontSize;
        double fontSize;
        double drawnWidth;
    };
    const Case cases[] = {
        {"fits", 100, 10, 17, 41},
        {"shrinks to fit", 30, 10, 12, 29},
        {"stops at the minimum and truncates", 20, 13, 13, 20},
    };
    for (const Case& c : cases) {
        PointDrawing view("Hello", c.width, c.minFontSize);
        ViewRenderer::renderToImage(view);
        EXPECT_EQ(view.actualFontSize, c.fontSize) << c.what;
        ASSERT_EQ(view.drawnStrings().size(), 1u) << c.what;
        const DrawnString& drawn = view.drawnStrings()[0];
        EXPECT_EQ(drawn.text, "Hello");
        EXPECT_EQ(drawn.fontSize, c.fontSize) << c.what;
        EXPECT_TRUE(drawn.bold);
        EXPECT_EQ(drawn.fontFamily, Font::kSystemFamily);
        EXPECT_EQ(drawn.color, Color::rgb255(10, 20, 30));
        EXPECT_EQ(drawn.rect.minX(), 5) << c.what;
        EXPECT_LE(drawn.rect.width(), c.width) << c.what;
        EXPECT_NEAR(drawn.rect.width(), c.drawnWidth, 1) << c.what;
        // The ascent is 1854/2048 of the size: the shrunk line starts lower by the difference.
        EXPECT_NEAR(drawn.rect.minY(), 20 + (17 - c.fontSize) * 1854.0 / 2048, 0.6) << c.what;
    }
    PointDrawing view("Hello", 100, 10);
    ViewRenderer::renderToImage(view);
    ViewRenderer::renderToImage(view);
    EXPECT_EQ(view.drawnStrings().size(), 1u);
}

// A label's text is noted too, in the view's coordinates.
TEST(TextMeasureTest, ALabelsDrawingIsRecordedWhereItIsDrawn) {
    Label label(Rect{0, 0, 200, 40});
    label.setText("Hello");
    label.setFont(Font::systemFontOfSize(17));
    label.setTextColor(Color::rgb255(200, 0, 0));
    ViewRenderer::renderToImage(label);
    ASSERT_EQ(label.drawnStrings().size(), 1u);
    EXPECT_EQ(label.drawnStrings()[0].rect, (Rect{0, 10.5, 39, 19}));
    EXPECT_EQ(label.drawnStrings()[0].color, Color::rgb255(200, 0, 0));
    EXPECT_FALSE(label.drawnStrings()[0].bold);
}

// A one-line label shows its text up to the first line break (a section
// header given an album's title over its artist's name must not spill out
// of its row); with more lines it shows every line.
TEST(TextMeasureTest, AOneLineLabelShowsItsTextUpToTheFirstLineBreak) {
    struct Case {
        int lines;
        const char* text;
        const char* drawn;
        double height;
    };
    for (const Case& c : {Case{1, "Hello\nWorld", "Hello", 19}, Case{1, "Hello\r\nWorld", "Hello", 19},
                          Case{2, "Hello\nWorld", "Hello\nWorld", 38}, Case{0, "Hello\nWorld", "Hello\nWorld", 38}}) {
        Label label(Rect{0, 0, 200, 40});
        label.setNumberOfLines(c.lines);
        label.setFont(Font::systemFontOfSize(17));
        label.setText(c.text);
        ViewRenderer::renderToImage(label);
        ASSERT_EQ(label.drawnStrings().size(), 1u) << c.text;
        EXPECT_EQ(label.drawnStrings()[0].text, c.drawn);
        EXPECT_EQ(label.drawnStrings()[0].rect.height(), c.height) << c.lines << " " << c.text;
        EXPECT_EQ(label.sizeThatFits({200, 0}).height, c.height) << c.lines << " " << c.text;
        EXPECT_EQ(label.displayedText(), c.text);
    }
}

// A label of several lines whose text does not fit them ends the last line
// that fits in the truncation its mode asks for: the middle of what is left
// goes, or its tail; a wrapping mode lays out the rest for the box to cut
// off. A text that fits shows whole.
TEST(TextMeasureTest, ALabelsLastLineThatFitsIsTruncatedAsItsModeSays) {
    const std::string overlong = "Sine Studies for a Tone Generator in A, C and E, recorded live at the loopback "
                                 "studio on a quiet evening in nineteen ninety";
    struct Case {
        const char* what;
        int lines;
        LineBreakMode mode;
        std::string text;
        size_t shown;  // 0: more than the box holds
        const char* lastLineEnd;
    };
    const Case cases[] = {
        {"middle", 2, LineBreakMode::MiddleTruncation, overlong, 2, "\u2026n ninety"},
        {"middle, any number of lines", 0, LineBreakMode::MiddleTruncation, overlong, 3, "\u2026n ninety"},
        {"tail", 2, LineBreakMode::TailTruncation, overlong, 2, "\u2026"},
        {"word wrap", 2, LineBreakMode::WordWrap, overlong, 0, nullptr},
        {"fits", 2, LineBreakMode::MiddleTruncation, "Sine Studies", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Label label(Rect{0, 0, 150, 60});
        label.setNumberOfLines(c.lines);
        label.setLineBreakMode(c.mode);
        label.setFont(Font::systemFontOfSize(17));
        label.setText(c.text);
        ViewRenderer::renderToImage(label);
        ASSERT_EQ(label.drawnStrings().size(), 1u);
        ASSERT_TRUE(label.drawnStrings()[0].layout);
        std::vector<std::string> lines = label.drawnStrings()[0].layout->shownLines();
        if (c.shown) {
            ASSERT_EQ(lines.size(), c.shown);
        } else {
            ASSERT_GT(lines.size(), 3u);
        }
        for (size_t line = 0; line + 1 < lines.size(); ++line)
            EXPECT_EQ(lines[line].find("\u2026"), std::string::npos) << lines[line];
        bool truncated = lines.back().find("\u2026") != std::string::npos;
        EXPECT_EQ(truncated, c.lastLineEnd != nullptr) << lines.back();
        if (c.lastLineEnd) {
            EXPECT_TRUE(lines.back().ends_with(c.lastLineEnd)) << lines.back();
        }
    }
}

// A text laid out once is drawn again from the cache only where everything
// that shapes it is the same; the texts used last stay while others go.
TEST(TextMeasureTest, TheLayoutCacheReusesOnlyAnEqualLayoutAndKeepsTheRecentlyUsed) {
    TextLayoutCache& cache = TextLayoutCache::shared();
    auto font = Font::systemFontOfSize(17);
    auto kept = cache.layout("Sine Studies", *font, 100, LineBreakMode::TailTruncation);
    EXPECT_EQ(cache.layout("Sine Studies", *Font::systemFontOfSize(17), 100, LineBreakMode::TailTruncation), kept);
    const std::shared_ptr<const TextLayout> others[] = {
        cache.layout("Sine Studies ", *font, 100, LineBreakMode::TailTruncation),
        cache.layout("Sine Studies", *Font::systemFontOfSize(16), 100, LineBreakMode::TailTruncation),
        cache.layout("Sine Studies", *Font::boldSystemFontOfSize(17), 100, LineBreakMode::TailTruncation),
        cache.layout("Sine Studies", *Font::fontWithName("Liberation Serif", 17), 100, LineBreakMode::TailTruncation),
        cache.layout("Sine Studies", *font, 90, LineBreakMode::TailTruncation),
        cache.layout("Sine Studies", *font, 100, LineBreakMode::MiddleTruncation),
        cache.layout("Sine Studies", *font, 100, LineBreakMode::TailTruncation, TextAlignment::Right),
        cache.layout("Sine Studies", *font, 100, LineBreakMode::TailTruncation, TextAlignment::Left, 40),
    };
    for (const auto& other : others) EXPECT_NE(other, kept);
    auto dropped = cache.layout("dropped", *font);
    for (size_t i = 0; i < TextLayoutCache::kCapacity; ++i) {
        cache.layout("filler " + std::to_string(i), *font);
        if (i % 100 == 0) cache.layout("Sine Studies", *font, 100, LineBreakMode::TailTruncation);
    }
    EXPECT_EQ(cache.size(), TextLayoutCache::kCapacity);
    EXPECT_EQ(cache.layout("Sine Studies", *font, 100, LineBreakMode::TailTruncation), kept);
    EXPECT_NE(cache.layout("dropped", *font), dropped);
}

}  // namespace
}  // namespace hv
