#include <functional>
#include <string>
#include <vector>

#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/ViewRenderer.h"
#include "Platform/UI/ViewTreeDump.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// A picture whose left part (the cap) is red and the rest orange.
std::shared_ptr<DrawableImage> cappedTrackImage() {
    constexpr int kWidth = 21, kHeight = 10, kCap = 10;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            rgba.insert(rgba.end(), {255, uint8_t(x < kCap ? 0 : 160), 0, 255});
        }
    }
    auto image = std::make_shared<DrawableImage>(std::make_shared<Image>(kWidth, kHeight, std::move(rgba)));
    return image->stretchableImage(kCap, 0);
}

using ControlEventsTest = DrivenUITest;

// A finger that leaves the button and comes back: the crossing events come
// once per crossing, with the drag events of the side the finger is on.
TEST_F(ControlEventsTest, DraggingAcrossTheEdgeSendsExitThenEnterOncePerCrossing) {
    auto button = std::make_shared<Button>(Rect{0, 0, 100, 50});
    window->addSubview(button);
    std::vector<std::string> heard;
    auto note = [&](const char* name, unsigned event) {
        button->addTarget(this, [&heard, name](Control&) { heard.push_back(name); }, event);
    };
    note("down", TouchDown), note("inside", TouchDragInside), note("outside", TouchDragOutside);
    note("enter", TouchDragEnter), note("exit", TouchDragExit), note("up inside", TouchUpInside);

    window->touchDown(1, {50, 25});
    for (Point at : {Point{60, 25}, Point{150, 25}, Point{160, 25}, Point{50, 25}}) window->touchMove(1, at);
    window->touchUp(1, {50, 25});
    EXPECT_EQ(heard, (std::vector<std::string>{"down", "inside", "outside", "exit", "outside", "inside", "enter",
                                               "up inside"}));
}

// The skin's tracks keep their caps and run to the thumb's middle; a state
// without its own images takes the normal ones.
TEST_F(ControlEventsTest, ASkinnedSliderDrawsCappedTracksOnEitherSideOfItsThumb) {
    auto slider = std::make_shared<Slider>(Rect{0, 0, 220, 40});
    slider->setMinimumTrackImage(cappedTrackImage(), StateNormal);
    slider->setMaximumTrackImage(solidImage(0, 0, 255, 10, 10)->stretchableImage(4, 0), StateNormal);
    slider->setThumbImage(solidImage(0, 200, 0, 20, 20), StateNormal);
    slider->setValue(0.5);
    window->addSubview(slider);
    EXPECT_EQ(slider->thumbImageForState(StateHighlighted), slider->thumbImageForState(StateNormal));

    auto image = ViewRenderer::renderToImage(*slider);
    struct Case {
        int x;
        Color expected;
        const char* what;
    };
    // Scaled whole, the red cap would reach past x 50.
    EXPECT_GT(image->pixel(40, 20).green, 0.4) << "the stretched middle, not the cap";
    for (const Case& c : {Case{4, Color::rgb(1, 0, 0), "the left cap"},
                          Case{110, Color::rgb(0, 200 / 255.0, 0), "the thumb at the middle"},
                          Case{180, Color::rgb(0, 0, 1), "the maximum track"}}) {
        SCOPED_TRACE(c.what);
        expectColorNear(image->pixel(c.x, 20), c.expected);
    }
    EXPECT_EQ(image->pixel(110, 2).alpha, 0) << "the track keeps its own height";
}

// An animated value is the model value at once while the thumb glides
// there; the window shows the glide's end.
TEST_F(ControlEventsTest, AnAnimatedValueGlidesTheThumbWhileTheValueIsNewAtOnce) {
    auto slider = std::make_shared<Slider>(Rect{0, 0, 223, 40});
    slider->setRange(0, 100);
    window->addSubview(slider);
    window->display();

    slider->setValue(80, true);
    EXPECT_EQ(slider->value(), 80);
    EXPECT_NEAR(slider->presentationValue(), 0, 1e-9);
    advance(Slider::kValueAnimationDuration / 2, 0.01);
    EXPECT_GT(slider->presentationValue(), 0);
    EXPECT_LT(slider->presentationValue(), 80);
    advance(Slider::kValueAnimationDuration);
    EXPECT_EQ(slider->presentationValue(), 80);
    window->display();
    auto after = ViewRenderer::renderToImage(*slider);
    EXPECT_TRUE(window->backingStore().surface().samePixels(*ViewRenderer::renderToImage(*window)));
    expectColorNear(after->pixel(int(slider->positionOfValue(80)), 20), Color::whiteColor(), 0.05);

    slider->setValue(150, false);
    EXPECT_EQ(slider->value(), 100) << "held at the maximum";

    // A long track's second moves the thumb less than a point: no glide,
    // no frames for it.
    slider->setRange(0, 240);
    slider->setValue(100, false);
    slider->setValue(101, true);
    EXPECT_EQ(slider->presentationValue(), 101);
    EXPECT_FALSE(Animator::shared().isAnimating());
}

// Only a finger on the thumb, or within the margin beside it, takes the
// slider, and the thumb then moves as far as the finger does: it does not
// jump to put its middle under the finger.
TEST_F(ControlEventsTest, ASliderTakesOnlyAFingerOnItsThumbAndFollowsItFromWhereItGrabbed) {
    auto slider = std::make_shared<Slider>(Rect{0, 0, 223, 30});
    slider->setRange(0, 200);  // a point a unit
    slider->setValue(100);
    window->addSubview(slider);
    std::vector<double> told;
    int downs = 0;
    slider->addTarget(
        this, [&](Control& sender) { told.push_back(static_cast<Slider&>(sender).value()); }, ValueChanged);
    slider->addTarget(this, [&](Control&) { ++downs; }, TouchDown);
    double thumb = slider->positionOfValue(100), reach = Slider::kThumbSize / 2 + Slider::kThumbTouchMargin;
    struct Case {
        double grabbedAt;  // from the thumb's middle
        bool takes;
    };
    for (Case c : {Case{0, true}, Case{reach - 1, true}, Case{-(reach - 1), true}, Case{reach + 1, false},
                   Case{-60, false}}) {
        SCOPED_TRACE(c.grabbedAt);
        slider->setValue(100);
        told.clear(), downs = 0;
        Point at{thumb + c.grabbedAt, 15};
        window->touchDown(1, at);
        EXPECT_EQ(slider->value(), 100) << "a press alone moves nothing";
        window->touchMove(1, {at.x + 40, at.y});
        window->touchUp(1, {at.x + 40, at.y});
        EXPECT_EQ(downs, c.takes ? 1 : 0);
        EXPECT_EQ(slider->value(), c.takes ? 140 : 100);
        std::vector<double> expected;
        if (c.takes) expected = {140, 140};
        EXPECT_EQ(told, expected);
    }
}

// The tree shows what a person reads off the controls: the slider's value
// and what an element says of itself.
TEST_F(ControlEventsTest, TheTreeDumpShowsSliderValuesAndAccessibilityValues) {
    auto slider = std::make_shared<Slider>(Rect{0, 0, 200, 30});
    slider->setRange(0, 100);
    slider->setValue(30);
    slider->setAccessibilityLabel("Volume");
    auto power = std::make_shared<Button>(Rect{0, 40, 40, 40});
    power->setAccessibilityLabel("Power");
    power->setAccessibilityValue("Turn Off Kitchen");
    window->addSubview(slider);
    window->addSubview(power);
    std::string tree = dumpTree(*window);
    EXPECT_NE(tree.find("Slider \"Volume\" (0 0 200 30) value=30\n"), std::string::npos) << tree;
    EXPECT_NE(tree.find("Button \"Power\" (0 40 40 40) says \"Turn Off Kitchen\"\n"), std::string::npos) << tree;

    int before = Accessibility::layoutChangedCount();
    Accessibility::postLayoutChanged();
    EXPECT_EQ(Accessibility::layoutChangedCount(), before + 1);
}

// A tap that waits for a long press: a short press is a tap, a held one
// only the long press, never both.
TEST_F(ControlEventsTest, ATapThatWaitsForALongPressFiresOnlyWhenThePressFailed) {
    auto cover = std::make_shared<View>(Rect{100, 100, 200, 200});
    window->addSubview(cover);
    auto tap = std::make_shared<TapGestureRecognizer>();
    auto press = std::make_shared<LongPressGestureRecognizer>();
    int taps = 0, presses = 0;
    tap->addTarget([&](GestureRecognizer&) { ++taps; });
    press->addTarget([&](GestureRecognizer& r) { presses += r.state() == GestureState::Began; });
    // The tap first, so that it hears the lift before the press gives up.
    cover->addGestureRecognizer(tap);
    cover->addGestureRecognizer(press);
    tap->requireToFail(press);

    struct Case {
        TimeInterval hold;
        int taps, presses;
    };
    for (const Case& c : {Case{0.1, 1, 0}, Case{0.4, 1, 0}, Case{0.6, 0, 1}}) {
        SCOPED_TRACE(c.hold);
        taps = presses = 0;
        ASSERT_TRUE(driver->press(*cover)) << driver->problem();
        advance(c.hold);
        driver->release();
        EXPECT_EQ(taps, c.taps);
        EXPECT_EQ(presses, c.presses);
    }
}

// A view reused for another row: its recogniser's targets are taken away
// and the new one added, so that a tap reaches only the new one, once.
TEST_F(ControlEventsTest, ATargetRemovedAndAddedAgainHearsTheGestureOnce) {
    auto cover = std::make_shared<View>(Rect{100, 100, 200, 200});
    window->addSubview(cover);
    auto tap = std::make_shared<TapGestureRecognizer>();
    cover->addGestureRecognizer(tap);
    std::vector<std::string> heard;
    int first = 0, second = 0;
    tap->addTarget(&first, [&](GestureRecognizer&) { heard.push_back("first"); });
    tap->addTarget(&second, [&](GestureRecognizer&) { heard.push_back("second"); });

    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> heard;
    };
    const Step steps[] = {
        {"both", [] {}, {"first", "second"}},
        {"one target removed", [&] { tap->removeTarget(&first); }, {"second"}},
        {"every target removed, one added again",
         [&] {
             tap->removeTarget(nullptr);
             tap->addTarget(&first, [&](GestureRecognizer&) { heard.push_back("first"); });
         },
         {"first"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        heard.clear();
        ASSERT_TRUE(driver->press(*cover)) << driver->problem();
        driver->release();
        EXPECT_EQ(heard, step.heard);
    }
}

}  // namespace
}  // namespace hv
