/*
 * Renders buttons to images and compares single pixels with the colours expected for each style,
 * state and archive. The outline's width is checked by calculation alone. The last test puts a
 * button in a window, taps it and uses the regions returned by the window's display calls to tell
 * when it was redrawn.
 */
#include "Classes/views/GradientButton.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/ViewRenderer.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

using GradientButtonTest = UITest;

// A tall button without an outline: its top pixel row shows location 1 of
// its gradient (within 0.1 %) and its second row from the bottom location 0.
struct Readings {
    Color top, bottom;
};

// Samples the middle column, where rounded corners cannot reach. On a button 1000 high, one row in
// from an end moves the gradient by only 1/1000.
Readings read(GradientButton& button) {
    auto image = ViewRenderer::renderToImage(button);
    int x = image->width() / 2;
    return {image->pixel(x, 0), image->pixel(x, image->height() - 2)};
}

TEST_F(GradientButtonTest, EachStyleDrawsItsGradientsTopAndBottomColours) {
    struct Case {
        const char* name;
        void (GradientButton::*style)();
        // Bottom comes before top, in the order of the gradient locations 0 and 1; swapping a pair
        // turns the expected gradient upside down.
        Color normalBottom, normalTop, pressedBottom, pressedTop;
        double cornerRadius;
    };
    auto grey = [](double w) { return Color::rgb(w, w, w); };
    // Both sheet styles share this pressed gradient; their normal colours are those of the plain
    // white and black styles.
    const Color sheetBottom = Color::rgb(0.033, 0.251, 0.673), sheetTop = Color::rgb(0.66, 0.701, 0.88);
    const Case cases[] = {
        {"alert", &GradientButton::useAlertStyle, Color::rgb(0.283, 0.32, 0.414), Color::rgb(0.82, 0.834, 0.87),
         Color::rgb(0, 0, 0), Color::rgb(0.656, 0.683, 0.713), 7},
        {"red delete", &GradientButton::useRedDeleteStyle, Color::rgb(0.667, 0.15, 0.152),
         Color::rgb(0.841, 0.566, 0.566), Color::rgb(0.467, 0.009, 0.005), Color::rgb(0.754, 0.562, 0.562), 9},
        {"white", &GradientButton::useWhiteStyle, grey(0.864), grey(0.995), Color::rgb(0.692, 0.692, 0.691),
         grey(0.995), 9},
        {"black", &GradientButton::useBlackStyle, grey(0.154), grey(0.307), grey(0.199), grey(0.04), 9},
        {"white sheet", &GradientButton::useWhiteActionSheetStyle, grey(0.864), grey(0.995), sheetBottom, sheetTop, 9},
        {"black sheet", &GradientButton::useBlackActionSheetStyle, grey(0.154), grey(0.307), sheetBottom, sheetTop, 9},
        {"orange", &GradientButton::useSimpleOrangeStyle, Color::rgb(0.935, 0.403, 0.02), Color::rgb(0.97, 0.582, 0),
         Color::rgb(0.914, 0.309, 0), Color::rgb(0.935, 0.4, 0), 9},
        {"green", &GradientButton::useGreenConfirmStyle, Color::rgb(0.15, 0.667, 0.152),
         Color::rgb(0.566, 0.841, 0.566), Color::rgb(0.009, 0.467, 0.005), Color::rgb(0.562, 0.754, 0.562), 9},
    };
    constexpr double kTolerance = 0.015;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each style needs a new button: once gradients are built, a later style on the same
        // button does not replace them.
        auto button = std::make_shared<GradientButton>(Rect{0, 0, 100, 1000});
        (button.get()->*c.style)();
        EXPECT_EQ(button->cornerRadius(), c.cornerRadius);
        Readings normal = read(*button);
        expectColorNear(normal.top, c.normalTop, kTolerance);
        expectColorNear(normal.bottom, c.normalBottom, kTolerance);
        button->setHighlighted(true);
        Readings pressed = read(*button);
        expectColorNear(pressed.top, c.pressedTop, kTolerance);
        expectColorNear(pressed.bottom, c.pressedBottom, kTolerance);
        // Highlighted and selected is not exactly highlighted.
        button->setSelected(true);
        expectColorNear(read(*button).top, c.normalTop, kTolerance);
    }
}

TEST_F(GradientButtonTest, AButtonFromAnArchiveWithoutColoursIsWhiteWithADarkOutline) {
    // The empty dictionary supplies no colours, so the values checked below are the defaults of
    // the decoder itself.
    auto button = GradientButton::initWithCoder({0, 0, 100, 40}, Value::dictionary());
    EXPECT_EQ(button->cornerRadius(), 9);
    EXPECT_EQ(button->strokeWeight(), 1.0);
    ASSERT_TRUE(button->strokeColor());
    EXPECT_EQ(*button->strokeColor(), GradientButton::kCoderStrokeColor);
    EXPECT_EQ(button->titleColorForState(StateNormal), Color::black());
    EXPECT_EQ(button->titleColorForState(StateHighlighted), Color::darkGray());
    auto image = ViewRenderer::renderToImage(*button);
    // Halfway down the left edge the outline runs straight, so this pixel shows the stroke and not
    // the gradient or a corner.
    expectColorNear(image->pixel(0, 20), GradientButton::kCoderStrokeColor, 0.03);
    EXPECT_EQ(image->pixel(0, 0).alpha, 0);  // outside the rounded corner

    // The archive keeps the four arrays.
    auto copy = GradientButton::initWithCoder({0, 0, 100, 40}, button->encodeWithCoder());
    // One colour array and one location array, one from each state, are compared after the round
    // trip.
    EXPECT_EQ(copy->normalGradientColors(), button->normalGradientColors());
    EXPECT_EQ(copy->highlightGradientLocations(), button->highlightGradientLocations());
}

TEST_F(GradientButtonTest, TheOutlineSnapsToWholeDevicePixels) {
    // r is the mean of 100/99.5 and 1, about 1.0025. A weight of 1.4 rounds to one pixel and gives
    // 1/r, about 0.9975; 1.6 rounds to two and gives about 1.995. A weight of 0.4 still gets one
    // pixel where plain rounding would give none.
    const double r = 0.5 * (100 / 99.5 + 1);
    const std::pair<double, double> cases[] = {{0.4, 1 / r}, {1.4, 1 / r}, {1.6, 2 / r}};
    for (auto [weight, width] : cases) {
        EXPECT_DOUBLE_EQ(GradientButton::snappedStrokeWidth(weight, 100, 40), width) << weight;
    }
}

TEST_F(GradientButtonTest, ASecondStyleKeepsTheGradientsAlreadyBuilt) {
    auto button = std::make_shared<GradientButton>(Rect{0, 0, 100, 1000});
    button->useAlertStyle();
    // Drawing here, before the style changes, makes sure the alert gradients exist. Afterwards the
    // radius goes from 7 to 9 and the title turns white, but the top stays near the alert colour's
    // 0.82 instead of black's 0.307.
    Readings alert = read(*button);
    button->useBlackStyle();
    EXPECT_EQ(button->cornerRadius(), 9);
    EXPECT_EQ(button->titleColorForState(StateNormal), Color::whiteColor());
    expectColorNear(read(*button).top, alert.top);
}

TEST_F(GradientButtonTest, AfterATouchEndsTheButtonRedrawsAtOnceAndAgainATenthLater) {
    auto button = std::make_shared<GradientButton>(Rect{100, 100, 120, 40});
    button->useGreenConfirmStyle();
    window->addSubview(button);
    // Uses up the first drawing of the window, so that the next display reports only what the tap
    // made dirty.
    window->display();
    ViewDriver driver(*window, [this](TimeInterval t) { advance(t); });
    ASSERT_TRUE(driver.tap(*button));
    EXPECT_EQ(window->display(), Region(Rect{100, 100, 120, 40}));
    // Nothing may be left over here; otherwise the redraw found after 0.1 s could be a remainder
    // of the first one and not the delayed one.
    EXPECT_TRUE(window->display().isEmpty());
    advance(0.1);
    EXPECT_EQ(window->display(), Region(Rect{100, 100, 120, 40}));
}

}  // namespace
}  // namespace hv
