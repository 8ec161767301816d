#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "Platform/UI/Animator.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ScrollViewDelegate.h"
#include "Platform/UI/ViewRenderer.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// The window shown by a host that notes the time of each frame, on the
// driven clock and without a display's frame clock: frames come at most
// every Window::kFrameInterval.
class FramePacingTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window->setBackgroundColor(Color::whiteColor());
        hand->setBackgroundColor(Color::black());
        window->addSubview(hand);
        list->setContentSize({200, 2000});
        row->setBackgroundColor(Color::rgb(0, 0, 1));
        list->addSubview(row);
        window->addSubview(list);
        button->setTitle("Play", StateNormal);
        window->addSubview(button);
        window->display();
        window->setDisplayRequest([this] {
            frames.push_back(clock->now());
            window->display();
        });
    }
    void TearDown() override {
        window->setDisplayRequest(nullptr);
        UITest::TearDown();
    }

    // Lets the clock run a millisecond at a time; after each step the loop
    // has no turn queued, so it sleeps until a timer is due.
    void runInSteps(TimeInterval seconds) {
        for (long step = 0; step < std::lround(seconds * 1000); ++step) {
            RunLoop::main().drain();
            ASSERT_FALSE(RunLoop::main().runOnce(0)) << "a turn still queued at step " << step;
            clock->advance(0.001);
        }
    }
    bool showsTheTree() const {
        return window->backingStore().surface().samePixels(*ViewRenderer::renderToImage(*window));
    }

    std::shared_ptr<View> hand = std::make_shared<View>(Rect{20, 20, 40, 40});
    std::shared_ptr<ScrollView> list = std::make_shared<ScrollView>(Rect{400, 100, 200, 400});
    std::shared_ptr<View> row = std::make_shared<View>(Rect{0, 300, 200, 40});
    std::shared_ptr<Button> button = std::make_shared<Button>(Rect{700, 100, 120, 40});
    std::vector<TimeInterval> frames;
};

// At 60 frames a second, 0.2 s of motion takes 12 frame intervals: 13
// frames at most, the last showing where the motion ended.
TEST_F(FramePacingTest, AMotionOfAFifthOfASecondDrawsAtMostThirteenFramesAndTheLoopSleepsBetween) {
    struct Case {
        const char* motion;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"a fade", [&] { Animator::animate(0.2, AnimationCurve::Linear, [&] { hand->setAlpha(0); }); }},
        {"a scroll view's glide", [&] { list->animateContentOffset({0, 400}, 0.2, AnimationCurve::Linear); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        frames.clear();
        c.start();
        ASSERT_NO_FATAL_FAILURE(runInSteps(0.4));
        EXPECT_LE(frames.size(), 13u);
        EXPECT_GE(frames.size(), 12u);
        for (size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i] - frames[i - 1], Window::kFrameInterval - 1e-9);
        EXPECT_FALSE(Animator::shared().isBusy());
        EXPECT_TRUE(showsTheTree());
    }
}

// A mouse wheel turned a click every 25 ms moves the list at every frame
// of a 60 Hz display, not in jumps at the clicks: each click glides its 40
// points, going on from where the click before would rest, so the list
// comes to rest 40 points a click further. A touchpad's fine moves are
// followed at once.
TEST_F(FramePacingTest, AWheelTurnedClickByClickMovesTheListAtEveryFrame) {
    std::vector<double> offsets;
    window->setDisplayRequest([this, &offsets] {
        frames.push_back(clock->now());
        offsets.push_back(list->contentOffset().y);
        window->display();
    });
    constexpr int kClicks = 10;
    constexpr double kClickInterval = 0.025;
    for (int click = 0; click < kClicks; ++click) {
        window->scrollWheel({500, 300}, 0, 40, WheelInput::Steps);
        ASSERT_NO_FATAL_FAILURE(runInSteps(kClickInterval));
    }
    size_t whileTurning = frames.size();
    ASSERT_NO_FATAL_FAILURE(runInSteps(ScrollView::kWheelGlide + 0.1));
    EXPECT_GE(whileTurning, size_t(kClicks * kClickInterval / Window::kFrameInterval) - 1) << "a frame at each refresh";
    for (size_t i = 1; i < offsets.size(); ++i) EXPECT_GT(offsets[i], offsets[i - 1]) << "frame " << i;
    EXPECT_EQ(list->contentOffset().y, kClicks * 40);
    EXPECT_FALSE(Animator::shared().isBusy());
    EXPECT_TRUE(showsTheTree());

    window->scrollWheel({500, 300}, 0, -12.5);
    EXPECT_EQ(list->contentOffset().y, kClicks * 40 - 12.5);
}

// A touch shows its change at once, however long the window was idle; a
// change right after a frame waits for the next one.
TEST_F(FramePacingTest, AnIdleWindowDrawsNothingAndATouchShowsOnTheNextTurn) {
    ASSERT_NO_FATAL_FAILURE(runInSteps(1.0));
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(RunLoop::main().nextTimerDeadline(), std::numeric_limits<TimeInterval>::infinity());

    Point onButton{760, 120};
    window->touchDown(1, onButton);
    RunLoop::main().drain();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(button->isHighlighted());
    window->touchUp(1, onButton);
    RunLoop::main().drain();
    EXPECT_EQ(frames.size(), 1u);
    clock->advance(Window::kFrameInterval);
    RunLoop::main().drain();
    EXPECT_EQ(frames.size(), 2u);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_TRUE(showsTheTree());
}

// What moves where the window does not show asks it for no frames: a view
// in no window is at the end of its motion at once (and hears that it
// ended), a view that leaves the window mid-way moves on unseen, and another
// window's motion is that window's. Meanwhile a change in the window shows
// in one frame.
TEST_F(FramePacingTest, OnlyWhatMovesInTheWindowAsksItForFrames) {
    struct EndHeard : ScrollViewDelegate {
        void scrollViewDidEndScrollingAnimation(ScrollView&) override { ended = true; }
        bool ended = false;
    };
    auto loose = std::make_shared<View>(Rect{20, 20, 40, 40});
    auto looseList = std::make_shared<ScrollView>(Rect{0, 0, 200, 400});
    looseList->setContentSize({200, 2000});
    auto heard = std::make_shared<EndHeard>();
    looseList->setDelegate(heard);
    auto other = std::make_shared<Window>(Rect{0, 0, 300, 300});
    auto elsewhere = std::make_shared<View>(Rect{20, 20, 40, 40});
    other->addSubview(elsewhere);
    bool completed = false;
    auto fade = [&](View& view) {
        completed = false;
        Animator::animate(0.2, AnimationCurve::Linear, [&] { view.setAlpha(0); }, [&](bool) { completed = true; });
    };
    struct Case {
        const char* motion;
        std::function<void()> start;
        // For a motion in no window: it shows its end at once, and says so.
        std::function<bool()> atItsEnd, ended;
    };
    const Case cases[] = {
        {"a fade of a view in no window", [&] { fade(*loose); }, [&] { return loose->presentationAlpha() == 0; },
         [&] { return completed; }},
        {"a scroll view's glide in no window",
         [&] { looseList->animateContentOffset({0, 400}, 0.2, AnimationCurve::Linear); },
         [&] { return looseList->contentOffset().y == 400; }, [&] { return heard->ended; }},
        {"a fade in another window", [&] { fade(*elsewhere); }, {}, {}},
        {"a fade whose view leaves the window",
         [&] {
             fade(*hand);
             hand->removeFromSuperview();
         },
         {}, {}},
    };
    double shade = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        frames.clear();
        c.start();
        row->setBackgroundColor(Color::rgb(shade += 0.2, 0, 1));
        if (c.atItsEnd) {
            EXPECT_TRUE(c.atItsEnd());
            RunLoop::main().drain();
            EXPECT_TRUE(c.ended());
        }
        ASSERT_NO_FATAL_FAILURE(runInSteps(0.4));
        EXPECT_EQ(frames.size(), 1u);
        EXPECT_TRUE(showsTheTree());
    }
}

}  // namespace
}  // namespace hv
