/*
 * Checks that a text view measures a long text in full but draws just the part scrolled into
 * sight. The drawn strings are those of a rendering, so a new offset needs another renderToImage
 * before they are read.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "Platform/UI/Font.h"
#include "Platform/UI/StringDrawing.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/ViewRenderer.h"

namespace hv {

namespace {

// Numbered lines, long enough to wrap at 320 points and to make many blocks.
std::string numberedLines(int count) {
    std::string text;
    char line[96];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(line, sizeof line, "line %04d of the licence texts, long enough to wrap in a narrow view\n", i);
        text += line;
    }
    return text + "the end";
}

std::string drawnText(View& view) {
    std::string drawn;
    // The line break between strings keeps a search from matching across two of them.
    for (const DrawnString& string : view.drawnStrings()) drawn += string.text + "\n";
    return drawn;
}

TEST(TextViewTest, ALongTextIsMeasuredWholeButDrawnOnlyWhereTheViewShowsIt) {
    auto view = std::make_shared<TextView>(Rect{0, 0, 320, 400});
    view->setFont(Font::systemFontOfSize(17));
    std::string text = numberedLines(1500);
    view->setText(text);

    // Of the 320 points 16 go to the margins, leaving 304 to wrap in; the height gets 16 for its
    // own.
    double whole = sizeWithFont(text, *Font::systemFontOfSize(17), {304, 1e9}, LineBreakMode::WordWrap).height + 16;
    EXPECT_NEAR(view->contentSize().height, whole, 30) << "a pixel of rounding a block at most";

    ViewRenderer::renderToImage(*view);
    std::string top = drawnText(*view);
    EXPECT_NE(top.find("line 0001 "), std::string::npos);
    EXPECT_EQ(top.find("line 0500 "), std::string::npos);
    EXPECT_EQ(top.find("the end"), std::string::npos);

    // The furthest offset that still fills the 400 point view, so the text's end shows.
    view->setContentOffset({0, view->contentSize().height - 400});
    ViewRenderer::renderToImage(*view);
    std::string bottom = drawnText(*view);
    EXPECT_NE(bottom.find("the end"), std::string::npos);
    EXPECT_EQ(bottom.find("line 0001 "), std::string::npos);

    // Narrower, the lines wrap more: measured again.
    double wide = view->contentSize().height;
    view->setFrame({0, 0, 200, 400});
    view->layoutIfNeeded();
    // The factor stays well below the ratio of the widths, as wrapping goes by whole words.
    EXPECT_GT(view->contentSize().height, wide * 1.2);
}

}  // namespace

}  // namespace hv
