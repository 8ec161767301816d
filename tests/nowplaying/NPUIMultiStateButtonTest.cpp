#include <string>
#include <vector>

#include "Classes/nowplaying/NPUIBackButton.h"
#include "Classes/nowplaying/NPUIMultiStateButton.h"
#include "Platform/UI/ViewRenderer.h"
#include "Platform/UI/ViewTreeDump.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

// A screen the button's modes act on, counting what reaches it.
struct ModeTarget : std::enable_shared_from_this<ModeTarget> {
    std::vector<std::string> heard;
};

class NPUIMultiStateButtonTest : public DrivenUITest {
protected:
    void SetUp() override {
        DrivenUITest::SetUp();
        window->addSubview(button);
    }
    void addMode(const std::string& mode, std::shared_ptr<DrawableImage> image) {
        button->addStateWithMode(mode, target.get(), [this, mode](Control&) { target->heard.push_back(mode); },
                                 std::move(image));
    }
    void hold(double seconds) {
        window->touchDown(1, {20, 20});
        advance(seconds);
        window->touchUp(1, {20, 20});
    }

    std::shared_ptr<ModeTarget> target = std::make_shared<ModeTarget>();
    std::shared_ptr<NPUIMultiStateButton> button = std::make_shared<NPUIMultiStateButton>(Rect{0, 0, 40, 40});
    std::shared_ptr<DrawableImage> red = solidImage(255, 0, 0), green = solidImage(0, 255, 0),
                                   blue = solidImage(0, 0, 255);
};

// Adding never activates; setting the mode shows its image, label and
// action; the next mode's action replaces the last one's.
TEST_F(NPUIMultiStateButtonTest, TheActiveModeAloneShowsAndActs) {
    addMode("play", red);
    addMode("pause", green);
    button->setAccessibilityLabelForMode("Pause", "pause");
    EXPECT_EQ(button->imageForState(StateNormal), nullptr);
    EXPECT_TRUE(button->mode().isNil());
    button->setMode("play");
    button->setMode("pause");
    EXPECT_EQ(button->imageForState(StateNormal), green);
    EXPECT_EQ(button->accessibilityLabel(), "Pause");
    EXPECT_NE(dumpTree(*button).find("mode=pause"), std::string::npos) << dumpTree(*button);
    ASSERT_TRUE(driver->tap(*button));
    EXPECT_EQ(target->heard, std::vector<std::string>{"pause"});
    button->setMode("shuffle");
    EXPECT_EQ(button->mode(), Value("pause"));
}

// The panel adds its "custom" mode again with every new image from the
// server: the new image shows at once, and a tap still sends one command.
TEST_F(NPUIMultiStateButtonTest, AddingTheActiveModeAgainShowsItsImageWithoutDoublingItsCommand) {
    addMode("custom", red);
    addMode("none", blue);
    button->setMode("custom");
    button->setMode("custom");
    addMode("custom", green);
    addMode("custom", green);
    EXPECT_EQ(button->imageForState(StateNormal), green);
    addMode("none", red);
    EXPECT_EQ(button->imageForState(StateNormal), green);
    ASSERT_TRUE(driver->tap(*button));
    EXPECT_EQ(target->heard, std::vector<std::string>{"custom"});
}

// Held past 0.5 s the hold action fires once and the release still sends
// the mode's action; a shorter press sends only the mode's action.
TEST_F(NPUIMultiStateButtonTest, AHoldFiresTheHoldActionOnlyPastHalfASecond) {
    for (double held : {0.6, 0.4}) {
        target->heard.clear();
        addMode("on", red);
        button->setHoldTarget(target.get(), [this](Control&) { target->heard.push_back("hold"); });
        button->setMode("on");
        hold(held);
        std::vector<std::string> expected = held > 0.5 ? std::vector<std::string>{"hold", "on"}
                                                       : std::vector<std::string>{"on"};
        EXPECT_EQ(target->heard, expected) << held;
    }
}

// A finger on the button lights its middle with the platform's glow; the
// glow goes with the finger.
TEST_F(NPUIMultiStateButtonTest, AHeldButtonGlowsOverItsImage) {
    addMode("on", solidImage(0, 0, 128, 40, 40));
    button->setMode("on");
    window->layoutIfNeeded();
    auto middle = [this] { return ViewRenderer::renderToImage(*button)->pixel(20, 20); };
    expectColorNear(middle(), Color::rgb255(0, 0, 128));
    window->touchDown(1, {20, 20});
    window->layoutIfNeeded();
    Color held = middle();
    EXPECT_GT(held.red, 0.7) << held.description();
    EXPECT_GT(held.blue, 0.8) << held.description();
    window->touchUp(1, {20, 20});
    window->layoutIfNeeded();
    expectColorNear(middle(), Color::rgb255(0, 0, 128));
}

// The back button wears its drawn skin: the pressed background while held.
TEST_F(NPUIMultiStateButtonTest, TheBackButtonHasItsNormalAndPressedBackgrounds) {
    NPUIBackButton back(Rect{0, 0, 42, 30});
    ASSERT_NE(back.backgroundImageForState(StateNormal), nullptr);
    ASSERT_NE(back.backgroundImageForState(StateHighlighted), nullptr);
    EXPECT_NE(back.backgroundImageForState(StateNormal)->image(), back.backgroundImageForState(StateHighlighted)->image());
    EXPECT_EQ(back.backgroundImageForState(StateNormal)->leftCapWidth(), 12);
    EXPECT_NE(back.imageForState(StateNormal), nullptr);
}

}  // namespace
}  // namespace hv
