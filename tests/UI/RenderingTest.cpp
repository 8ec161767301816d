#include "Platform/Image/Image.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ViewRenderer.h"
#include "UITestSupport.h"

namespace hv {
namespace {

using RenderingTest = UITest;

std::shared_ptr<View> coloured(const Rect& frame, const Color& color) {
    auto view = std::make_shared<View>(frame);
    view->setBackgroundColor(color);
    return view;
}

TEST_F(RenderingTest, SubviewsDrawAtTheirFramesOverTheirSuperview) {
    auto root = coloured({0, 0, 40, 40}, Color::whiteColor());
    root->addSubview(coloured({10, 10, 10, 10}, Color::rgb(1, 0, 0)));
    auto image = ViewRenderer::renderToImage(*root);
    expectColorNear(image->pixel(15, 15), Color::rgb(1, 0, 0));
    expectColorNear(image->pixel(5, 5), Color::whiteColor());
    expectColorNear(image->pixel(25, 15), Color::whiteColor());
}

TEST_F(RenderingTest, RoundedCornersLeaveTheCornerOutsideTheCurveTransparent) {
    auto view = coloured({0, 0, 60, 60}, Color::rgb(0, 0, 1));
    view->layer().cornerRadius = 20;
    auto image = ViewRenderer::renderToImage(*view);
    EXPECT_EQ(image->pixel(1, 1).alpha, 0);
    EXPECT_EQ(image->pixel(58, 58).alpha, 0);
    expectColorNear(image->pixel(30, 30), Color::rgb(0, 0, 1));
    expectColorNear(image->pixel(30, 1), Color::rgb(0, 0, 1));
}

TEST_F(RenderingTest, AHiddenSubtreeDrawsNothing) {
    auto root = std::make_shared<View>(Rect{0, 0, 30, 30});
    auto hidden = coloured({0, 0, 30, 30}, Color::rgb(1, 0, 0));
    hidden->addSubview(coloured({5, 5, 10, 10}, Color::rgb(0, 1, 0)));
    root->addSubview(hidden);
    hidden->setHidden(true);
    auto image = ViewRenderer::renderToImage(*root);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) ASSERT_EQ(image->pixel(x, y).alpha, 0) << x << "," << y;
    }
}

// The animations run on the window: in no window a view would not move.
TEST_F(RenderingTest, HalfWayThroughAFadeTheDrawnAlphaIsHalfWhileTheModelIsFinal) {
    auto root = coloured({0, 0, 20, 20}, Color::whiteColor());
    auto fading = coloured({0, 0, 20, 20}, Color::black());
    root->addSubview(fading);
    window->addSubview(root);
    int completions = 0;
    Animator::animate(0.5, [&] { fading->setAlpha(0); }, [&](bool) { ++completions; });
    EXPECT_EQ(fading->alpha(), 0);
    advance(0.25);
    EXPECT_NEAR(fading->presentationAlpha(), 0.5, 0.01);
    expectColorNear(ViewRenderer::renderToImage(*root)->pixel(10, 10), Color::white(0.5), 0.02);
    EXPECT_EQ(completions, 0);
    advance(0.3);
    EXPECT_EQ(fading->presentationAlpha(), 0);
    expectColorNear(ViewRenderer::renderToImage(*root)->pixel(10, 10), Color::whiteColor());
    advance(1);
    EXPECT_EQ(completions, 1);
}

// A delayed block changes the model at once; what is drawn holds until it
// starts, a fade it replaced still running there first.
TEST_F(RenderingTest, ADelayedFadeStartsLateAndLetsTheFadeItReplacedRunFirst) {
    auto root = std::make_shared<View>(Rect{0, 0, 20, 20});
    auto hand = coloured({0, 0, 20, 20}, Color::black());
    root->addSubview(hand);
    window->addSubview(root);
    int completions = 0;
    Animator::animate(0.5, 0, AnimationCurve::Linear, [&] { hand->setAlpha(0); });
    Animator::animate(1.0, 2.0, AnimationCurve::Linear, [&] { hand->setAlpha(1); }, [&](bool) { ++completions; });
    EXPECT_EQ(hand->alpha(), 1);
    advance(0.25);
    EXPECT_NEAR(hand->presentationAlpha(), 0.5, 0.01);
    advance(1.0);
    EXPECT_EQ(hand->presentationAlpha(), 0);
    advance(1.25);
    EXPECT_NEAR(hand->presentationAlpha(), 0.5, 0.01);
    EXPECT_EQ(completions, 0);
    advance(1.0);
    EXPECT_EQ(hand->presentationAlpha(), 1);
    EXPECT_EQ(completions, 1);
}

// At a quicker speed a delayed fade and a scroll view's animated move run
// their whole course in a quarter of the time, to the same end.
TEST_F(RenderingTest, AtFourTimesTheSpeedAnimationsAndScrollMovesEndInAQuarterOfTheTime) {
    struct NormalSpeedAfterwards {
        ~NormalSpeedAfterwards() { Animator::shared().setSpeed(1); }
    } restore;
    Animator::shared().setSpeed(4);
    auto root = std::make_shared<View>(Rect{0, 0, 200, 200});
    auto hand = coloured({0, 0, 20, 20}, Color::black());
    root->addSubview(hand);
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 100, 100});
    scroll->setContentSize({100, 1000});
    root->addSubview(scroll);
    window->addSubview(root);
    int completions = 0;
    Animator::animate(1.0, 2.0, AnimationCurve::Linear, [&] { hand->setAlpha(0); }, [&](bool) { ++completions; });
    scroll->animateContentOffset({0, 400}, 1.0, AnimationCurve::Linear);
    advance(0.125);
    EXPECT_NEAR(scroll->contentOffset().y, 200, 50);
    advance(0.15);
    EXPECT_EQ(scroll->contentOffset().y, 400);
    advance(0.225);
    EXPECT_NEAR(hand->presentationAlpha(), 1, 0.01);
    advance(0.125);
    EXPECT_NEAR(hand->presentationAlpha(), 0.5, 0.01);
    EXPECT_EQ(completions, 0);
    advance(0.15);
    EXPECT_EQ(hand->presentationAlpha(), 0);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(Animator::shared().isBusy());
}

// HOVRA_ANIMATION_SPEED: a positive factor, else the normal pace.
TEST(AnimatorSpeedTest, TheEnvironmentGivesAPositiveFactorElseOne) {
    struct Case {
        const char* given;
        double speed;
    };
    for (Case c : {Case{nullptr, 1}, Case{"", 1}, Case{"10", 10}, Case{"2.5", 2.5}, Case{"0", 1}, Case{"-3", 1},
                   Case{"quick", 1}, Case{"10x", 1}, Case{"nan", 1}, Case{"1e300", 1}}) {
        c.given ? setenv("HOVRA_ANIMATION_SPEED", c.given, 1) : unsetenv("HOVRA_ANIMATION_SPEED");
        EXPECT_EQ(Animator::speedFromEnvironment(), c.speed) << (c.given ? c.given : "unset");
    }
    unsetenv("HOVRA_ANIMATION_SPEED");
}

TEST_F(RenderingTest, AFrameAnimationMovesAlongItsCurve) {
    struct Case {
        AnimationCurve curve;
        double shareAtQuarter;
    };
    for (Case c : {Case{AnimationCurve::Linear, 0.25}, Case{AnimationCurve::EaseIn, 0.0934},
                   Case{AnimationCurve::EaseOut, 0.3784}, Case{AnimationCurve::EaseInOut, 0.1291}}) {
        auto root = std::make_shared<View>(Rect{0, 0, 200, 100});
        auto moving = std::make_shared<View>(Rect{0, 0, 10, 10});
        root->addSubview(moving);
        window->addSubview(root);
        Animator::animate(1.0, c.curve, [&] { moving->setFrame({100, 0, 10, 10}); });
        EXPECT_EQ(moving->frame().minX(), 100);
        advance(0.25);
        EXPECT_NEAR(moving->presentationFrame().minX(), 100 * c.shareAtQuarter, 0.1) << int(c.curve);
        advance(1);
        EXPECT_EQ(moving->presentationFrame().minX(), 100);
    }
}

// A view that keeps the rectangles it was asked to draw.
class DrawRecorder : public View {
public:
    using View::View;
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext&, const Rect& rect) override {
        asked.add(rect);
        ++calls;
    }
    Region asked;
    int calls = 0;
};

// A label that counts its drawings.
class CountedLabel : public Label {
public:
    using Label::Label;
    void drawRect(GraphicsContext& context, const Rect& rect) override {
        ++drawn;
        Label::drawRect(context, rect);
    }
    int drawn = 0;
};

TEST_F(RenderingTest, TwoSmallChangesAtOppositeCornersRepaintOnlyTheirPixels) {
    auto behind = std::make_shared<DrawRecorder>(window->bounds());
    window->addSubview(behind);
    auto topLeft = std::make_shared<Label>(Rect{0, 0, 40, 20});
    auto bottomRight = std::make_shared<Label>(Rect{984, 748, 40, 20});
    for (auto& label : {topLeft, bottomRight}) {
        label->setText("0:01");
        window->addSubview(label);
    }
    window->display();
    EXPECT_TRUE(window->display().isEmpty());
    behind->asked.clear();

    topLeft->setText("0:02");
    bottomRight->setText("0:02");
    Region repainted = window->display();
    EXPECT_EQ(repainted.area(), 2 * 40 * 20);
    EXPECT_EQ(repainted.rectangles(), (std::vector<Rect>{{0, 0, 40, 20}, {984, 748, 40, 20}}));
    EXPECT_EQ(behind->asked, repainted);
    EXPECT_TRUE(window->backingStore().surface().samePixels(*ViewRenderer::renderToImage(*window)));
}

// A transparent view over the whole window (a popover's touch catcher)
// comes and goes without repainting a pixel; changes that together mostly
// fill their extents, though in several bands, are painted in one pass.
TEST_F(RenderingTest, ATransparentViewRepaintsNothingAndBandsOfOneShapePaintInOnePass) {
    auto behind = std::make_shared<DrawRecorder>(window->bounds());
    window->addSubview(behind);
    window->display();
    auto catcher = std::make_shared<View>(window->bounds());
    window->addSubview(catcher);
    EXPECT_TRUE(window->display().isEmpty());
    catcher->removeFromSuperview();
    EXPECT_TRUE(window->display().isEmpty());

    behind->calls = 0;
    auto popover = std::make_shared<View>(Rect{100, 100, 300, 400});
    auto arrow = std::make_shared<View>(Rect{90, 200, 10, 20});
    for (auto& view : {popover, arrow}) {
        view->setBackgroundColor(Color::rgb255(200, 30, 30));
        window->addSubview(view);
    }
    Region repainted = window->display();
    EXPECT_EQ(repainted.rectangles().size(), 3u);
    EXPECT_EQ(behind->calls, 1);
    EXPECT_TRUE(window->backingStore().surface().samePixels(*ViewRenderer::renderToImage(*window)));
}

// The now-playing panel: the elapsed time ticks every second beside a list.
TEST_F(RenderingTest, ATickingLabelBesideAListLeavesTheListUndrawn) {
    auto list = std::make_shared<ScrollView>(Rect{0, 0, 600, 768});
    list->setContentSize({600, 100 * 44});
    std::vector<std::shared_ptr<CountedLabel>> rows;
    for (int i = 0; i < 100; ++i) {
        rows.push_back(std::make_shared<CountedLabel>(Rect{0, i * 44.0, 600, 44}));
        rows.back()->setText("Track " + std::to_string(i));
        list->addSubview(rows.back());
    }
    window->addSubview(list);
    auto elapsed = std::make_shared<Label>(Rect{700, 300, 80, 24});
    window->addSubview(elapsed);
    window->display();
    auto drawings = [&] {
        int sum = 0;
        for (auto& row : rows) sum += row->drawn;
        return sum;
    };
    int shown = drawings();
    EXPECT_EQ(shown, 18);  // the rows on screen, and only those

    for (int second = 1; second <= 3; ++second) {
        advance(1);
        elapsed->setText("0:0" + std::to_string(second));
        EXPECT_EQ(window->display(), Region(elapsed->frame()));
    }
    EXPECT_EQ(drawings(), shown);
}

// Halfway, a change across the row's destination splits the repaint into
// bands, and the band above it meets only where the row is shown.
TEST_F(RenderingTest, AViewMovingThroughAListIsDrawnWhereItIsShown) {
    auto band = coloured({0, 600, 1024, 100}, Color::rgb(0, 1, 0));
    window->addSubview(band);
    auto list = std::make_shared<View>(window->bounds());
    for (int i = 0; i < 40; ++i) list->addSubview(coloured({0, i * 10.0, 100, 10}, Color::rgb(0, 0, 1)));
    auto moving = coloured({200, 0, 50, 50}, Color::rgb(1, 0, 0));
    list->addSubview(moving);
    window->addSubview(list);
    window->display();
    Animator::animate(1.0, AnimationCurve::Linear, [&] { moving->setFrame({200, 600, 50, 50}); });
    advance(0.5);
    band->setBackgroundColor(Color::rgb(0, 0.5, 0));
    window->display();
    expectColorNear(window->backingStore().surface().pixel(225, 325), Color::rgb(1, 0, 0));
    EXPECT_TRUE(window->backingStore().surface().samePixels(*ViewRenderer::renderToImage(*window)));
    advance(1);
    window->display();
    expectColorNear(window->backingStore().surface().pixel(225, 625), Color::rgb(1, 0, 0));
    EXPECT_TRUE(window->backingStore().surface().samePixels(*ViewRenderer::renderToImage(*window)));
}

// Drawn at the pixels of a desktop window, also at a scale between whole
// numbers, a change repaints the pixels its points touch whole: the store
// then holds what a fresh drawing at that scale holds, no seam where the
// repainted part meets the rest; a new scale draws everything at it.
TEST_F(RenderingTest, AtAnyScaleRepaintsLeaveThePixelsOfAFreshDrawing) {
    window->setBackgroundColor(Color::whiteColor());
    auto label = std::make_shared<Label>(Rect{101, 201, 160, 31});
    label->setText("Podcasts");
    window->addSubview(label);
    auto moving = coloured({303, 97, 51, 33}, Color::rgb(0, 0, 1));
    window->addSubview(moving);
    for (double scale : {1.5, 2.0, 0.9375, 1.25}) {
        SCOPED_TRACE(scale);
        window->setPixelScale(scale);
        window->display();
        const CairoSurface& store = window->backingStore().surface();
        EXPECT_EQ(store.width(), int(std::ceil(1024 * scale)));
        EXPECT_TRUE(store.samePixels(*ViewRenderer::renderToImage(*window, scale)));
        label->setText(label->text() == "Podcasts" ? "Playlists" : "Podcasts");
        moving->setFrame(moving->frame().offsetBy(7, 3));
        Region repainted = window->display();
        EXPECT_LT(repainted.area(), 2 * 200 * 40) << "the changes alone";
        EXPECT_TRUE(window->backingStore().surface().samePixels(*ViewRenderer::renderToImage(*window, scale)));
    }
}

// A list of labelled rows of two colours on its own opaque background,
// over a window of another colour.
std::shared_ptr<ScrollView> rowList(const Rect& frame, std::vector<std::shared_ptr<CountedLabel>>& rows) {
    auto list = std::make_shared<ScrollView>(frame);
    list->setBackgroundColor(Color::whiteColor());
    list->setContentSize({frame.width(), 100 * 44});
    for (int i = 0; i < 100; ++i) {
        auto row = std::make_shared<CountedLabel>(Rect{0, i * 44.0, frame.width(), 44});
        row->setText("Track " + std::to_string(i));
        row->setBackgroundColor(i % 2 ? Color::rgb255(243, 247, 252) : Color::rgb255(200, 220, 240));
        rows.push_back(row);
        list->addSubview(row);
    }
    return list;
}

// A list scrolled by whole pixels at any scale keeps the pixels that stay
// in view, moved, and draws only the rows coming into view: what shows
// equals a fresh drawing, also where a row changed before the scroll in
// the same frame and where a view lies over the list (neither is dragged
// along with the list). The offset stays as asked; the list is drawn from
// it on whole pixels. A list that lets what is beneath show through is
// drawn again whole.
TEST_F(RenderingTest, AScrollMovesThePixelsThatStayAndDrawsOnlyWhatComesIntoView) {
    window->setBackgroundColor(Color::rgb255(30, 30, 30));
    std::vector<std::shared_ptr<CountedLabel>> rows;
    // Its sides on whole pixels at every scale here, its top and bottom
    // not at 0.9375: those pixels, partly beside the list, are drawn again.
    auto list = rowList({96, 50, 640, 500}, rows);
    window->addSubview(list);
    auto drawings = [&] {
        int sum = 0;
        for (auto& row : rows) sum += row->drawn;
        return sum;
    };
    for (double scale : {1.0, 2.0, 1.5, 0.9375}) {
        SCOPED_TRACE(scale);
        window->setPixelScale(scale);
        list->setContentOffset({0, 0});
        window->display();
        const CairoSurface& store = window->backingStore().surface();
        for (double by : {7.0, -3.0, 10.3, 132.0}) {
            SCOPED_TRACE(by);
            int before = drawings();
            double asked = list->contentOffset().y + by;
            list->setContentOffset({0, asked});
            EXPECT_EQ(list->contentOffset().y, asked);
            EXPECT_EQ(list->bounds().minY(), std::round(asked * scale) / scale);
            window->display();
            EXPECT_LE(drawings() - before, int(std::fabs(by) / 44) + 2) << "the rows coming into view alone";
            // A strip of the list a pixel or so taller than the scroll.
            EXPECT_LE(window->backingStore().lastRepainted().area(), 640 * (std::fabs(by) + 3)) << "the new strip alone";
            EXPECT_TRUE(store.samePixels(*ViewRenderer::renderToImage(*window, scale)));
        }
        rows[8]->setText("Changed before the scroll");
        list->setContentOffset({0, list->contentOffset().y + 20});
        window->display();
        EXPECT_TRUE(store.samePixels(*ViewRenderer::renderToImage(*window, scale))) << "a change before the scroll";
        auto over = coloured({300, 200, 100, 80}, Color::rgb(1, 0, 0));
        window->addSubview(over);
        window->display();
        list->setContentOffset({0, list->contentOffset().y + 30});
        window->display();
        EXPECT_TRUE(store.samePixels(*ViewRenderer::renderToImage(*window, scale))) << "a view over the list";
        over->removeFromSuperview();
        list->setBackgroundColor(Color::clear());
        window->display();
        list->setContentOffset({0, list->contentOffset().y + 30});
        window->display();
        EXPECT_TRUE(store.samePixels(*ViewRenderer::renderToImage(*window, scale))) << "a list one sees through";
        EXPECT_EQ(window->backingStore().lastRepainted(), Region(list->frame()));
        list->setBackgroundColor(Color::whiteColor());
    }
}

// A scroll view that draws a band where it shows, as a picker's wheel does.
class BandedList : public ScrollView {
public:
    using ScrollView::ScrollView;
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect&) override {
        context.setFillColor(Color::rgb(0, 0.6, 0));
        context.fillRect({bounds().minX(), bounds().midY() - 10, bounds().width(), 20});
    }
};

// What such a view draws stays where it shows as it scrolls: it is drawn
// again whole rather than moved.
TEST_F(RenderingTest, AScrollViewDrawingWhereItShowsIsDrawnAgainAsItScrolls) {
    auto list = std::make_shared<BandedList>(Rect{96, 50, 640, 500});
    list->setBackgroundColor(Color::whiteColor());
    list->setContentSize({640, 4000});
    for (int i = 0; i < 20; ++i) list->addSubview(coloured({0, i * 100.0, 640, 30}, Color::rgb(0, 0, 1)));
    window->addSubview(list);
    window->display();
    list->setContentOffset({0, 25});
    window->display();
    EXPECT_TRUE(window->backingStore().surface().samePixels(*ViewRenderer::renderToImage(*window)));
}

// In a window 0.9375 times the screen's size (a 1280 x 720 screen) rows
// meet between pixels, as do the pieces of a stretched image (a slider's
// track: its caps and its stretched middle): each piece is drawn on whole
// pixels, so no lighter line of half-covered pixels shows where they meet.
TEST_F(RenderingTest, AtAScaleBetweenWholeNumbersRowsAndAStretchedImagesPiecesMeetWithoutSeams) {
    constexpr double kScale = 0.9375;
    window->setBackgroundColor(Color::whiteColor());
    const Color dark = Color::rgb255(40, 40, 48);
    for (int i = 0; i < 10; ++i) window->addSubview(coloured({100, 50 + i * 44.0, 300, 44}, dark));
    auto track = std::make_shared<ImageView>(Rect{100.3, 600, 203.7, 10});
    track->setImage(solidImage(200, 30, 30, 9, 4)->stretchableImage(4, 0));
    window->addSubview(track);
    auto drawn = ViewRenderer::renderToImage(*window, kScale);
    auto unlike = [](const Color& expected) {
        return [expected](const Color& c) {
            return std::fabs(c.red - expected.red) + std::fabs(c.green - expected.green) +
                       std::fabs(c.blue - expected.blue) > 3.0 / 255;
        };
    };
    // The pixels wholly inside the rows' band and inside the track.
    Rect band{std::ceil(100 * kScale), std::ceil(50 * kScale), std::floor(300 * kScale) - 1,
              std::floor(440 * kScale) - 1};
    EXPECT_EQ(countPixels(*drawn, unlike(dark), band), 0) << "seams between the rows";
    Rect inTrack{std::ceil(100.3 * kScale) + 1, std::ceil(600 * kScale) + 1, std::floor(203.7 * kScale) - 3,
                 std::floor(10 * kScale) - 3};
    EXPECT_EQ(countPixels(*drawn, unlike(Color::rgb255(200, 30, 30)), inTrack), 0) << "notches in the track";
}

TEST_F(RenderingTest, MovingAViewRepaintsWhatItsShadowAndOverhangingSubviewsCovered) {
    window->setBackgroundColor(Color::whiteColor());
    auto moving = coloured({100, 100, 50, 50}, Color::rgb(0, 0, 1));
    moving->layer().shadowOpacity = 1;
    moving->layer().shadowOffset = {0, 20};
    moving->addSubview(coloured({40, 40, 30, 30}, Color::rgb(1, 0, 0)));
    window->addSubview(moving);
    window->display();
    moving->setFrame({300, 300, 50, 50});
    window->display();
    EXPECT_TRUE(window->backingStore().surface().samePixels(*ViewRenderer::renderToImage(*window)));
}

TEST_F(RenderingTest, StretchCapsBeyondTheImageDrawTheImageWithoutGaps) {
    // A 4 x 4 image, red at its edges, blue inside.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            bool edge = x == 0 || y == 0 || x == 3 || y == 3;
            rgba.insert(rgba.end(), {uint8_t(edge ? 255 : 0), 0, uint8_t(edge ? 0 : 255), 255});
        }
    }
    auto image = std::make_shared<DrawableImage>(std::make_shared<Image>(4, 4, rgba));
    for (auto caps : {std::pair{1, 1}, std::pair{40, 40}, std::pair{-5, 3}, std::pair{3, 1000}}) {
        auto view = std::make_shared<ImageView>(Rect{0, 0, 40, 20});
        view->setImage(image->stretchableImage(caps.first, caps.second));
        auto drawn = ViewRenderer::renderToImage(*view);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) ASSERT_GT(drawn->pixel(x, y).alpha, 0.99) << x << "," << y;
        }
    }
    auto view = std::make_shared<ImageView>(Rect{0, 0, 40, 20});
    view->setImage(image->stretchableImage(1, 1));
    auto drawn = ViewRenderer::renderToImage(*view);
    expectColorNear(drawn->pixel(0, 0), Color::rgb(1, 0, 0));
    expectColorNear(drawn->pixel(20, 10), Color::rgb(0, 0, 1));
}

TEST_F(RenderingTest, BlendModesExclusionAndDestinationAtop) {
    CairoSurface surface(10, 10);
    GraphicsContext context(surface);
    context.setFillColor(Color::rgb(1, 1, 0));
    context.fillRect({0, 0, 10, 10});
    context.setBlendMode(BlendMode::Exclusion);
    context.setFillColor(Color::rgb(1, 0, 0));
    context.fillRect({0, 0, 5, 10});
    expectColorNear(surface.pixel(2, 8), Color::rgb(0, 1, 0));
    expectColorNear(surface.pixel(7, 8), Color::rgb(1, 1, 0));
    // Destination atop keeps the destination only where the source is.
    context.setBlendMode(BlendMode::DestinationAtop);
    context.setFillColor(Color::rgb(0, 0, 1, 1));
    context.fillRect({5, 0, 5, 5});
    expectColorNear(surface.pixel(7, 2), Color::rgb(1, 1, 0));
    EXPECT_EQ(surface.pixel(7, 8).alpha, 0);
}

// The shadow is the text once more in its colour, moved by its offset and
// drawn under it; the label still tells of one string drawn.
TEST_F(RenderingTest, ALabelDrawsItsShadowUnderItsTextMovedByTheOffset) {
    auto label = std::make_shared<Label>(Rect{0, 0, 60, 40});
    label->setBackgroundColor(Color::whiteColor());
    label->setFont(Font::boldSystemFontOfSize(30));
    label->setText("l");
    label->setTextColor(Color::black());
    auto red = [](const Color& c) { return c.red > 0.8 && c.green < 0.2 && c.blue < 0.2; };
    auto black = [](const Color& c) { return c.red < 0.2 && c.green < 0.2 && c.blue < 0.2; };
    int plainInk = countPixels(*ViewRenderer::renderToImage(*label), black);
    ASSERT_GT(plainInk, 30);

    label->setShadowColor(Color::rgb(1, 0, 0));
    label->setShadowOffset({10, 0});
    auto image = ViewRenderer::renderToImage(*label);
    // A bar of a letter moved right by more than its width: the shadow
    // shows whole beside the text, which is drawn as before.
    EXPECT_GT(countPixels(*image, red), plainInk / 2);
    EXPECT_EQ(countPixels(*image, black), plainInk);
    EXPECT_EQ(label->drawnStrings().size(), 1u);
}

// A button showing touch glows white in its middle while highlighted, over
// its image and fading out towards the rim; others never glow.
TEST_F(RenderingTest, AButtonShowingTouchGlowsOverItsImageWhileHighlighted) {
    for (bool shows : {true, false}) {
        auto button = std::make_shared<Button>(Rect{0, 0, 60, 60});
        button->setImage(solidImage(0, 0, 0, 60, 60), StateNormal);
        button->setShowsTouchWhenHighlighted(shows);
        button->setHighlighted(true);
        button->layoutIfNeeded();
        auto image = ViewRenderer::renderToImage(*button);
        Color middle = image->pixel(30, 30), halfWay = image->pixel(40, 30), outside = image->pixel(55, 30);
        if (shows) {
            EXPECT_GT(middle.red, 0.8) << middle.description();
            EXPECT_GT(halfWay.red, 0.1) << halfWay.description();
            EXPECT_LT(halfWay.red, middle.red) << halfWay.description();
        } else {
            expectColorNear(middle, Color::black());
        }
        expectColorNear(outside, Color::black());
        button->setHighlighted(false);
        expectColorNear(ViewRenderer::renderToImage(*button)->pixel(30, 30), Color::black());
    }
}

TEST_F(RenderingTest, ARenderWritesAReadablePNG) {
    auto view = coloured({0, 0, 8, 6}, Color::rgb(0, 0.5, 1));
    std::string path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/render.png";
    ASSERT_TRUE(ViewRenderer::renderToImage(*view)->writePNG(path));
    auto back = Image::imageWithContentsOfFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 8);
    EXPECT_EQ(back->height(), 6);
}

}  // namespace
}  // namespace hv
