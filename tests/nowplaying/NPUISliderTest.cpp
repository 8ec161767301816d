#include <string>
#include <vector>

#include "Classes/nowplaying/NPUIMPSlider.h"
#include "Classes/nowplaying/NPUIProgressSlider.h"
#include "Classes/nowplaying/NPUISmallMPVolumeSlider.h"
#include "Classes/server/HVSyncedFeatures.h"
#include "Platform/Audio/SystemVolume.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ViewTreeDump.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

// The picture a skin part shows, by its resource name.
const Image* shown(const std::shared_ptr<DrawableImage>& part) { return part ? part->image().get() : nullptr; }
const Image* named(const std::string& name) { return Image::imageNamed(name).get(); }

class NPUISliderTest : public DrivenUITest {
protected:
    void SetUp() override {
        DrivenUITest::SetUp();
        window->addSubview(holder);
        holder->addSubview(levelView);
        levelView->addSubview(levelText);
        levelView->setHidden(true);
    }
    // Hands the overlay to the slider and puts it into the window.
    template <class Slider>
    void place(Slider& slider) {
        slider.setLevelDisplay(levelView);
        slider.setLevelText(levelText);
        holder->addSubview(slider.shared_from_this());
    }
    // A tap at x on a slider at the window's top left, its release after
    // the time held.
    void tapAt(int finger, double x, double held = 0.05) {
        window->touchDown(finger, {x, 10});
        advance(held);
        window->touchUp(finger, {x, 10});
    }

    std::shared_ptr<View> holder = std::make_shared<View>(Rect{0, 0, 400, 300});
    std::shared_ptr<View> levelView = std::make_shared<View>(Rect{150, 100, 100, 40});
    std::shared_ptr<Label> levelText = std::make_shared<Label>(Rect{0, 0, 100, 40});
};

// The second touch fires the action on its way down when it comes within
// 0.2 s of the first one's release inside; later, none.
TEST_F(NPUISliderTest, ASecondTouchSoonAfterATapFiresTheDoubleTapActionOnce) {
    for (double pause : {0.15, 0.25}) {
        auto slider = std::make_shared<NPUISlider>(Rect{0, 0, 200, 22});
        place(*slider);
        int fired = 0;
        slider->hvAddTarget(this, [&](Control&) { ++fired; }, TouchDown);
        tapAt(1, 50);
        advance(pause);
        tapAt(2, 50);
        EXPECT_EQ(fired, pause < 0.2 ? 1 : 0) << pause;
        slider->removeFromSuperview();
        advance(0.5);
    }
}

// A release outside the slider does not arm the double tap, and only a
// touch-down registration becomes the double-tap action.
TEST_F(NPUISliderTest, OnlyAReleaseInsideArmsOnlyATouchDownAction) {
    auto slider = std::make_shared<NPUISlider>(Rect{0, 0, 200, 22});
    place(*slider);
    slider->hvAddTarget(this, [](Control&) { FAIL() << "not a double tap"; }, TouchUpInside);
    EXPECT_FALSE(slider->hasDoubleTapAction());
    int fired = 0;
    slider->hvAddTarget(this, [&](Control&) { ++fired; }, TouchDown);
    window->touchDown(1, {50, 10});
    window->touchMove(1, {50, 80});
    window->touchUp(1, {50, 80});
    advance(0.1);
    tapAt(2, 50);
    EXPECT_EQ(fired, 0);
}

// The skins by mute state and dark variant: the small ones have no half
// muted look, the dark variant changes only the unmuted minimum track.
TEST_F(NPUISliderTest, EachFamilyShowsTheMuteStateAndDarkVariantInItsSkin) {
    struct Case {
        bool small;
        int mute;
        bool dark;
        const char* thumb;
        const char* minimumTrack;
        const char* maximumTrack;
    };
    const std::vector<Case> cases = {
        {false, SwitchMixed, false, "HandleHalfMuteGr.png", "slider_white_inverted.png", "slider_white.png"},
        {false, SwitchOn, true, "HandleMuteGr.png", "slider_white_inverted.png", "slider_white_inverted.png"},
        {false, SwitchOff, false, "HandleGr.png", "slider_blue.png", "slider_white.png"},
        {false, 42, true, "HandleGr.png", "slider_blue_inverted.png", "slider_white.png"},
        {true, SwitchMixed, false, "Handle.png", "slider_smallblue.png", "slider_smallwhite.png"},
        {true, SwitchOn, false, "HandleMute.png", "slider_smallwhite_inv.png", "slider_smallwhite_inv.png"},
        {true, SwitchOff, true, "Handle.png", "slider_smallblue_inv.png", "slider_smallwhite.png"},
    };
    for (const Case& c : cases) {
        std::shared_ptr<NPUISlider> slider = c.small ? std::make_shared<NPUISmallVolumeSlider>(Rect{0, 0, 200, 22})
                                                     : std::make_shared<NPUISlider>(Rect{0, 0, 200, 22});
        auto system = c.small ? std::make_shared<NPUISmallMPVolumeSlider>(Rect{0, 0, 200, 22})
                              : std::make_shared<NPUIMPSlider>(Rect{0, 0, 200, 22});
        slider->visualize(c.mute, c.dark);
        system->visualize(c.mute, c.dark);
        for (Slider* skinned : {static_cast<Slider*>(slider.get()), &system->slider()}) {
            SCOPED_TRACE(std::string(c.thumb) + " " + c.minimumTrack);
            ASSERT_NE(named(c.thumb), nullptr);
            EXPECT_EQ(shown(skinned->thumbImageForState(StateNormal)), named(c.thumb));
            EXPECT_EQ(shown(skinned->minimumTrackImageForState(StateNormal)), named(c.minimumTrack));
            EXPECT_EQ(shown(skinned->maximumTrackImageForState(StateNormal)), named(c.maximumTrack));
            EXPECT_EQ(skinned->minimumTrackImageForState(StateNormal)->leftCapWidth(), 10);
        }
    }
}

// Dragged, the overlay fades in showing the value, and fades out and hides
// after the release.
TEST_F(NPUISliderTest, TheLevelOverlayShowsTheValueWhileSliding) {
    auto slider = std::make_shared<NPUISlider>(Rect{0, 0, 200, 22});
    slider->setRange(0, 100);
    place(*slider);
    window->touchDown(1, {slider->positionOfValue(0), 10});
    EXPECT_FALSE(levelView->isHidden());
    EXPECT_EQ(holder->subviews().back().get(), slider.get());
    window->touchUp(1, {slider->positionOfValue(0), 10});
    ASSERT_TRUE(driver->slide(*slider, 30));
    EXPECT_EQ(levelText->text(), "30 %");
    advance(0.3);
    EXPECT_TRUE(levelView->isHidden());
}

// A touch that begins while the last release's fade-out runs keeps the
// overlay: the fade's end must not hide what the new touch shows.
TEST_F(NPUISliderTest, ANewTouchDuringTheFadeOutKeepsTheOverlayShown) {
    auto slider = std::make_shared<NPUISlider>(Rect{0, 0, 200, 22});
    place(*slider);
    double thumb = slider->positionOfValue(slider->value());
    tapAt(1, thumb);
    advance(0.1);
    window->touchDown(2, {thumb + 2, 10});
    advance(0.3);
    EXPECT_FALSE(levelView->isHidden());
    EXPECT_EQ(levelView->alpha(), 1);
    window->touchUp(2, {thumb + 2, 10});
}

// The progress slider reads and speaks its value as a play time; the system
// slider shows the device's volume in percent.
TEST_F(NPUISliderTest, ProgressAndSystemSlidersShowTheirOwnLevelTexts) {
    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{3725, "1:02:05"}, {3600, "60:00"}, {3601, "1:00:01"}, {59.9, "0:59"}}) {
        EXPECT_EQ(NPUIProgressSlider::timeText(c.seconds), c.text) << c.seconds;
    }
    auto progress = std::make_shared<NPUIProgressSlider>(Rect{0, 0, 200, 22});
    progress->setRange(0, 4000);
    progress->setValue(3725);
    EXPECT_EQ(progress->accessibilityValue(), "1:02:05");

    auto system = std::make_shared<NPUIMPSlider>(Rect{0, 0, 200, 22});
    place(*system);
    ASSERT_TRUE(driver->slide(system->slider(), 0.5));
    EXPECT_EQ(levelText->text(), "50 %");
    EXPECT_NEAR(SystemVolume::volume(), 0.5, 0.01);
}

}  // namespace
}  // namespace hv
