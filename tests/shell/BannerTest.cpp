/*
 * Follows banners from sliding in over a screen to sliding out and being released. Time moves by
 * advance(), so the checks can sit just before and just after a deadline. frame() holds the final
 * place as soon as an animation starts, while presentationFrame() tells where the banner appears
 * at that moment. TearDown expects that no banner is left alive.
 */
#include "Classes/views/HVCacheProgress.h"
#include "Classes/views/HVError.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ProgressView.h"
#include "Platform/UI/ViewDriver.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

// A screen in the window that banners are laid over.
class BannerTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        screen = std::make_shared<View>(Rect{0, 0, 784, 700});
        window->addSubview(screen);
    }
    void TearDown() override {
        // The orientation belongs to the shared main screen, so the Portrait set by the width test
        // would otherwise carry over to later tests.
        Screen::mainScreen().setOrientation(InterfaceOrientation::LandscapeLeft);
        // Whatever banner is still showing slides away and goes.
        advance(16);
        UITest::TearDown();
        EXPECT_EQ(HVBanner::liveBannerCount(), 0u);
    }

    std::shared_ptr<View> screen;
};

TEST_F(BannerTest, AnErrorSlidesInStaysFifteenSecondsAndLeavesNarrowing) {
    auto banner = HVError::initWithErrorString("Cannot connect to server.");
    View& view = banner->view();
    banner->showIn(*screen);
    EXPECT_EQ(banner->label()->text(), "Cannot connect to server.");
    EXPECT_EQ(view.frame(), (Rect{0, 0, 784, 44}));
    // The banner starts one height (44) above the top edge and moves evenly for 0.5 s, so it is at
    // -22 after 0.25 s.
    EXPECT_EQ(view.presentationFrame().minY(), -44);
    advance(0.25);
    EXPECT_NEAR(view.presentationFrame().minY(), -22, 0.01);
    advance(0.25);
    EXPECT_EQ(view.presentationFrame().minY(), 0);
    EXPECT_EQ(view.autoresizingMask(), unsigned(FlexibleWidth));

    // This makes 14.95 s since showIn, just short of the 15 s stay; the next 0.1 s passes it.
    advance(14.45);
    EXPECT_EQ(view.frame().width(), 784);
    advance(0.1);
    // It leaves to -54, ten points beyond its own height, and its width shrinks from 784 to 480 on
    // the way.
    EXPECT_EQ(view.frame(), (Rect{0, -54, 480, 44}));
    EXPECT_GT(view.presentationFrame().width(), 480);
    advance(0.5);
    EXPECT_EQ(view.presentationFrame(), (Rect{0, -54, 480, 44}));
    EXPECT_EQ(view.superview(), screen.get());
    // 0.75 s after the dismissal at 15 s. The slide takes 0.5 s, but the view stays in its parent
    // until 0.7 s have passed.
    advance(0.2);
    EXPECT_EQ(view.superview(), nullptr);
    EXPECT_EQ(HVBanner::liveBannerCount(), 0u);
    std::weak_ptr<HVError> gone = banner;
    banner.reset();
    // Runs what is still queued on the main loop; after that nothing may hold the banner.
    RunLoop::main().drain();
    EXPECT_TRUE(gone.expired());
}

TEST_F(BannerTest, BannerWidthsFollowTheOrientation) {
    struct Case {
        InterfaceOrientation orientation;
        // Widths at creation, after viewWillAppear and, for the error banner, after dismissal.
        double in, appearing, out;
    };
    for (Case c : {Case{InterfaceOrientation::LandscapeRight, 784, 783, 480},
                   Case{InterfaceOrientation::Portrait, 528, 527, 320}}) {
        // Set before the banners are made, because they take their width at creation.
        Screen::mainScreen().setOrientation(c.orientation);
        auto error = HVError::initWithErrorString("x");
        auto progress = HVCacheProgress::initWithStringAndOffsetPosition(std::nullopt, 44);
        EXPECT_EQ(error->view().frame().width(), c.in);
        EXPECT_EQ(progress->view().frame().width(), c.in);
        progress->viewWillAppear(false);
        EXPECT_EQ(progress->view().frame().width(), c.appearing);
        error->dismissMe();
        progress->dismissMe();
        EXPECT_EQ(error->view().frame().width(), c.out);
        // Unlike the error banner, the cache banner keeps its width when it leaves.
        EXPECT_EQ(progress->view().frame().width(), c.appearing);
        // Long enough for both to be gone before the next orientation is set.
        advance(1);
    }
}

// Notes where the banner stands at the moment of the call, which shows whether it was told before
// or after the move.
struct DismissRecorder : HVCacheProgressDelegate {
    std::vector<double> shownYAtDismissal;
    void HVCacheProgressWillDismiss(HVCacheProgress* banner) override {
        shownYAtDismissal.push_back(banner->view().frame().minY());
    }
};

TEST_F(BannerTest, TheCacheBannerTellsItsDelegateBeforeItMovesAndGoesAfterPointSevenSeconds) {
    // No text means the standard one, and 44 is the height at which the banner comes to rest.
    auto banner = HVCacheProgress::initWithStringAndOffsetPosition(std::nullopt, 44);
    DismissRecorder delegate;
    banner->setDelegate(&delegate);
    banner->showIn(*screen);
    EXPECT_EQ(banner->label()->text(), "Synchronizing Cache...");
    EXPECT_EQ(banner->progress()->progress(), 0);
    banner->setProgressValue(0.4);
    EXPECT_EQ(banner->progress()->progress(), 0.4);
    advance(0.5);
    EXPECT_EQ(banner->view().presentationFrame().minY(), 44);

    // The close button of its interface file dismisses it.
    ViewDriver driver(*window, [this](TimeInterval t) { advance(t); });
    View* close = driver.findByLabel("Close");
    ASSERT_TRUE(close);
    ASSERT_TRUE(driver.tap(*close));
    // The delegate saw 44, the resting place, while the frame read right after the tap is already
    // at -54.
    EXPECT_EQ(delegate.shownYAtDismissal, std::vector<double>{44});
    EXPECT_EQ(banner->view().frame().minY(), -54);
    advance(0.65);
    EXPECT_EQ(banner->view().superview(), screen.get());
    advance(0.1);
    EXPECT_EQ(banner->view().superview(), nullptr);
    EXPECT_EQ(delegate.shownYAtDismissal.size(), 1u);
}

TEST_F(BannerTest, AGivenTextIsShown) {
    auto banner = HVCacheProgress::initWithStringAndOffsetPosition("Loading albums", 0);
    EXPECT_EQ(banner->label()->text(), "Loading albums");
    // Dismissed although it was not shown, since TearDown expects no live banner.
    banner->dismissMe();
}

// A banner dismissed again while it slides away, or whose screen goes
// before its timers fire, is released once and never touched afterwards.
TEST_F(BannerTest, ABannerGoneWhileItsAnimationOrTimerIsPendingIsNeverTouchedAgain) {
    // Weak pointers, and the blocks below drop the strong ones, so whatever keeps a banner alive
    // is not the test.
    std::weak_ptr<HVError> first, second;
    {
        auto banner = HVError::initWithErrorString("first");
        banner->showIn(*screen);
        first = banner;
        banner->dismissMe();
        advance(0.3);
        // The second dismissal comes 0.3 s into the first one's slide and must not start another
        // release.
        banner->dismissMe();
        EXPECT_FALSE(banner->isTimerPending());
    }
    {
        auto banner = HVError::initWithErrorString("second");
        banner->showIn(*screen);
        second = banner;
    }
    advance(0.2);
    // The first banner is 0.5 s into leaving, short of its removal at 0.7 s, and the second still
    // waits on its 15 s timer. Both lose their screen here.
    screen->removeFromSuperview();
    screen.reset();
    advance(1.0);
    EXPECT_TRUE(first.expired());
    // The second banner outlives its screen until its timer has fired and its leaving has run out,
    // which the next 15 s cover.
    EXPECT_FALSE(second.expired());
    advance(15);
    EXPECT_TRUE(second.expired());
}

}  // namespace
}  // namespace hv
