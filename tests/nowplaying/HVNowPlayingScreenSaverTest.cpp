// The screen saver: the cover's sizes and places, the pinch that chooses
// the size, the circle of pages, the overlays and the controls, presented
// by the iPad panel on players of the fake music server, on the driven clock.

#include <cmath>

#include "Classes/nowplaying/HVNPSaverLyrics.h"
#include "Classes/nowplaying/HVNPSaverPlaylist.h"
#include "Classes/views/NPUIArtworkView.h"
#include "Classes/nowplaying/NPUIMultiStateButton.h"
#include "Classes/nowplaying/NPUIPageControl.h"
#include "Classes/nowplaying/NPUIProgressSliderPad.h"
#include "Classes/nowplaying/NPUISliderPad.h"
#include "Classes/appstate/AppState.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/CairoSurface.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ViewRenderer.h"
#include "tests/UI/CountingDisplay.h"
#include "tests/nowplaying/SaverTestSupport.h"

namespace hv {
namespace {

class HVNowPlayingScreenSaverTest : public SaverTest {
protected:
    View& labelled(const std::string& label) {
        View* view = driver->findByLabel(label);
        if (!view) ADD_FAILURE() << "no view labelled " << label;
        return view ? *view : *window;
    }
    static int storedMode() { return AppState::get(Value(HVNowPlayingScreenSaver::kScaleKey)).intValue(); }
    void storeMode(int mode) { AppState::add(Value(mode), Value(HVNowPlayingScreenSaver::kScaleKey)); }

    static View* labelledIn(View& parent, const std::string& label) {
        for (const auto& child : parent.subviews()) {
            if (child->accessibilityLabel() == label) return child.get();
            if (View* found = labelledIn(*child, label)) return found;
        }
        return nullptr;
    }
    static std::string nameOf(const View& view) { return view.className() + " \"" + view.accessibilityLabel() + "\""; }
    static bool within(const Rect& inner, const Rect& outer) {
        return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
               inner.maxY() <= outer.maxY();
    }
    // Each view's subviews, and theirs, lie inside it and apart from one
    // another; a control keeps a finger's margin from its neighbours.
    static void expectLaidApart(const View& parent) {
        constexpr double kMargin = 8;
        const auto& children = parent.subviews();
        for (size_t i = 0; i < children.size(); ++i) {
            const View& one = *children[i];
            EXPECT_TRUE(within(one.frame(), parent.bounds())) << nameOf(one) << " leaves " << nameOf(parent);
            for (size_t j = i + 1; j < children.size(); ++j) {
                const View& other = *children[j];
                bool controls = dynamic_cast<const Control*>(&one) || dynamic_cast<const Control*>(&other);
                double margin = controls ? kMargin / 2 : 0;
                EXPECT_FALSE(one.frame().insetBy(-margin, -margin).intersects(other.frame().insetBy(-margin, -margin)))
                    << nameOf(one) << " crowds " << nameOf(other);
            }
            if (!dynamic_cast<const Control*>(&one)) expectLaidApart(one);
        }
    }
    // The brightest pixel of a view drawn in the saver, as light as it gets (0 to 1).
    static double brightestIn(const CairoSurface& drawn, const Rect& frame) {
        double brightest = 0;
        for (int y = int(frame.minY()); y < int(frame.maxY()); ++y)
            for (int x = int(frame.minX()); x < int(frame.maxX()); ++x) {
                Color pixel = drawn.pixel(x, y);
                brightest = std::max(brightest, (pixel.red + pixel.green + pixel.blue) / 3 * pixel.alpha);
            }
        return brightest;
    }
};

TEST_F(HVNowPlayingScreenSaverTest, EachModeSizesTheCoverAndNoneDividesByAnEmptyImage) {
    struct Case {
        int mode;
        Size image, shown;
    } cases[] = {
        {1, {500, 500}, {500, 500}}, {1, {800, 600}, {768, 576}}, {1, {768, 100}, {768, 100}},
        {2, {300, 200}, {600, 400}}, {2, {200, 100}, {600, 300}}, {2, {900, 450}, {768, 384}},
        {0, {900, 900}, {768, 768}}, {0, {300, 600}, {384, 768}}, {7, {300, 150}, {768, 384}},
        // No pixels either way: nothing to show, and no infinite or NaN size.
        {0, {0, 0}, {0, 0}},         {1, {0, 300}, {0, 0}},       {2, {300, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", " + std::to_string(int(c.image.width)) + " x " +
                     std::to_string(int(c.image.height)));
        EXPECT_EQ(HVNowPlayingScreenSaver::coverSize(c.image, c.mode), c.shown);
    }
}

TEST_F(HVNowPlayingScreenSaverTest, TheCoverStandsInItsSquareAndTurnsWithTheScreen) {
    HVNowPlayingScreenSaver& saver = present();
    EXPECT_EQ(shared.tabs->modalViewController().get(), &saver);
    EXPECT_EQ(saver.modalTransitionStyle(), ModalTransitionStyle::CrossDissolve);
    saver.update_artwork(picture(800, 600));
    EXPECT_EQ(saver.bigImage()->frame(), (Rect{128, 96, 768, 576}));

    Screen::mainScreen().rotate(InterfaceOrientation::Portrait);
    EXPECT_EQ(window->bounds().size, (Size{768, 1024}));
    EXPECT_EQ(saver.view().frame().size, (Size{768, 1024}));
    EXPECT_EQ(saver.bigImage()->frame(), (Rect{0, 295, 768, 576}));
    EXPECT_EQ(saver.mirrorImage()->frame(), (Rect{0, 872, 768, 576}));
    EXPECT_TRUE(saver.mirrorImage()->flipped());
    EXPECT_EQ(saver.scrollView()->frame(), (Rect{0, 103, 768, 768}));

    // The same image again is not laid out again; none leaves an empty cover.
    saver.update_artwork(nullptr);
    advance(0.5);
    EXPECT_EQ(saver.bigImage()->frame().size, (Size{0, 0}));
    EXPECT_FALSE(saver.bigImage()->image());
}

TEST_F(HVNowPlayingScreenSaverTest, APinchChoosesTheCoverSizeFromTheStoredOneAndKeepsItPastTheEnds) {
    struct Case {
        int stored;
        double pinch;
        int kept;
    } cases[] = {
        // The recogniser goes on from the stored mode's scale (1.0, 1.5 or
        // 2.0) once the fingers have moved apart or together by 10 points.
        {1, 1.2, 1},  // ends at 1.07: its own size
        {0, 0.6, 1},  // from 2.0 down to 1.36
        {2, 0.8, 1},  // from 1.5 down to 1.36
        {0, 0.8, 2},  // from 2.0 down to 1.82: whole multiples
        {1, 3.2, 0},  // past 2.5 the size reached last (fitted) stays
    };
    HVNowPlayingScreenSaver& saver = present();
    auto cover = picture(300, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", pinched to " + std::to_string(c.pinch));
        storeMode(c.stored);
        saver.update_artwork(cover);
        ASSERT_TRUE(driver->pinch(*saver.scrollView(), c.pinch));
        EXPECT_EQ(storedMode(), c.kept);
        EXPECT_TRUE(saver.scalerOverlay()->isHidden());
        EXPECT_EQ(saver.bigImage()->frame().size, HVNowPlayingScreenSaver::coverSize({300, 200}, c.kept));
    }
}

TEST_F(HVNowPlayingScreenSaverTest, ThePagesFormACircleThatTurnsBothWays) {
    HVNowPlayingScreenSaver& saver = present();
    ScrollView& pages = *saver.scrollView();
    EXPECT_EQ(pages.contentSize(), (Size{3840, 768}));
    EXPECT_EQ(pages.contentOffset().x, 768);
    struct Step {
        SwipeDirection direction;
        int page;
    } steps[] = {{SwipeLeft, 1}, {SwipeLeft, 2}, {SwipeLeft, 0}, {SwipeRight, 2}, {SwipeRight, 1}};
    for (const Step& step : steps) {
        ASSERT_TRUE(driver->swipe(pages, step.direction));
        advance(1);
        EXPECT_EQ(saver.pageControl()->currentPage(), step.page);
        EXPECT_EQ(saver.getCurrentPage(), saver.pageViewControllers()[size_t(step.page)].get());
        // At rest on the page's home slot, so the circle turns on either way.
        EXPECT_EQ(pages.contentOffset().x, 768.0 * step.page + 768);
        EXPECT_EQ(saver.getCurrentPage()->view().frame().minX(), 768.0 * step.page + 768);
    }
}

TEST_F(HVNowPlayingScreenSaverTest, ATapTogglesTheOverlaysOfTheOrientationButNotOnAControl) {
    struct Case {
        InterfaceOrientation orientation;
        bool bottomComesAndGoes;
    } cases[] = {{InterfaceOrientation::LandscapeLeft, true}, {InterfaceOrientation::Portrait, false}};
    HVNowPlayingScreenSaver& saver = present();
    SharedApplication& application = SharedApplication::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(isLandscape(c.orientation) ? "landscape" : "portrait");
        Screen::mainScreen().rotate(c.orientation);
        shared.tabs->dismissModalViewControllerAnimated(false);
        present();
        EXPECT_TRUE(saver.topOverlay()->isHidden());
        EXPECT_EQ(saver.bottomOverlay()->isHidden(), c.bottomComesAndGoes);
        EXPECT_TRUE(application.isStatusBarHidden());

        ASSERT_TRUE(driver->tap(*saver.scrollView()));
        advance(0.5);
        EXPECT_FALSE(saver.topOverlay()->isHidden());
        EXPECT_FALSE(saver.bottomOverlay()->isHidden());
        EXPECT_EQ(saver.topOverlay()->alpha(), 1);
        EXPECT_FALSE(application.isStatusBarHidden());

        // The play button plays; the overlays stay.
        ASSERT_TRUE(driver->tap(*saver.modeButton()));
        advance(0.5);
        EXPECT_FALSE(saver.topOverlay()->isHidden());

        ASSERT_TRUE(driver->tap(*saver.scrollView()));
        advance(0.5);
        EXPECT_TRUE(saver.topOverlay()->isHidden());
        EXPECT_EQ(saver.bottomOverlay()->isHidden(), c.bottomComesAndGoes);
        EXPECT_TRUE(application.isStatusBarHidden());
    }
    ASSERT_TRUE(quiet());
    size_t playPause = 0;
    for (const std::string& words : fake.commandTextsFor(kKitchen))
        playPause += words == "play" || words.rfind("pause", 0) == 0;
    EXPECT_EQ(playPause, 2u);
}

TEST_F(HVNowPlayingScreenSaverTest, ADelayedHideNeverHidesAnOverlayShownSince) {
    HVNowPlayingScreenSaver& saver = present();
    ASSERT_TRUE(driver->tap(*saver.scrollView()));
    advance(0.5);
    // Hidden again, and shown once more before the hide is due.
    ASSERT_TRUE(driver->tap(*saver.scrollView()));
    ASSERT_TRUE(driver->tap(*saver.scrollView()));
    advance(1);
    EXPECT_FALSE(saver.topOverlay()->isHidden());
    EXPECT_FALSE(saver.bottomOverlay()->isHidden());

    // With the overlays hidden, turning to landscape fades the bottom one
    // out; turning back at once brings it in, and it stays.
    ASSERT_TRUE(driver->tap(*saver.scrollView()));
    advance(0.5);
    Screen::mainScreen().rotate(InterfaceOrientation::Portrait);
    advance(0.5);
    EXPECT_FALSE(saver.bottomOverlay()->isHidden());
    Screen::mainScreen().rotate(InterfaceOrientation::LandscapeRight);
    advance(0.1);
    Screen::mainScreen().rotate(InterfaceOrientation::Portrait);
    advance(1);
    EXPECT_FALSE(saver.bottomOverlay()->isHidden());
    EXPECT_EQ(saver.bottomOverlay()->alpha(), 1);
    EXPECT_TRUE(saver.topOverlay()->isHidden());
}

TEST_F(HVNowPlayingScreenSaverTest, TheControlsActOnThePanelAndItsReportsSetThem) {
    HVNowPlayingScreenSaver& saver = present();
    ASSERT_TRUE(driver->tap(*saver.scrollView()));
    advance(0.5);
    ASSERT_TRUE(driver->tap(labelled("Next")));
    ASSERT_TRUE(driver->tap(labelled("Previous")));
    ASSERT_TRUE(driver->tap(*saver.repeatButton()));
    advance(0.5);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(sent("button jump_fwd").size(), 1u);
    EXPECT_EQ(sent("button jump_rew").size(), 1u);
    EXPECT_EQ(sent("playlist repeat").size(), 1u);

    player->setRepeat(1);
    player->setShuffle(2);
    player->setDuration(200);
    player->setTime(65);
    panel->update_all();
    EXPECT_EQ(saver.repeatButton()->mode(), Value("song"));
    EXPECT_EQ(saver.shuffleButton()->mode(), Value("albums"));
    EXPECT_EQ(saver.elapsed()->text(), "1:05");
    EXPECT_EQ(saver.duration()->text(), "3:20");
    EXPECT_EQ(saver.progressBar()->maximumValue(), 200);
    EXPECT_EQ(saver.progressBar()->value(), 65);

    // The panel writes the track's texts into the saver's labels.
    player->setCurrentTrack(Value::dictionary({{"id", 9}, {"title", "Study in A"}, {"url", "file:///a.flac"}}));
    advance(0.5);
    EXPECT_EQ(saver.track()->text(), "Study in A");
}

TEST_F(HVNowPlayingScreenSaverTest, RepeatAndShuffleAreOffWhilePartyModeBlocksPlay) {
    for (bool party : {false, true}) {
        SCOPED_TRACE(party ? "party mode" : "no party mode");
        AppState::add(Value(party ? 1 : 0), Value("partyModeEnabled"));
        shared.tabs->dismissModalViewControllerAnimated(false);
        HVNowPlayingScreenSaver& saver = present();
        EXPECT_EQ(saver.repeatButton()->isEnabled(), !party);
        EXPECT_EQ(saver.shuffleButton()->isEnabled(), !party);
    }
    AppState::add(Value(0), Value("partyModeEnabled"));
}

// The controls at the overlays' sides stand on the cover's column, none
// over its edge onto the black beside it.
TEST_F(HVNowPlayingScreenSaverTest, TheOverlaysControlsLieApartOnTheCoverAndThePageDotsClearOfThemBothWays) {
    HVNowPlayingScreenSaver& saver = present();
    ASSERT_TRUE(driver->tap(*saver.scrollView()));
    advance(0.5);
    for (InterfaceOrientation orientation : {InterfaceOrientation::LandscapeLeft, InterfaceOrientation::Portrait}) {
        SCOPED_TRACE(isLandscape(orientation) ? "landscape" : "portrait");
        Screen::mainScreen().rotate(orientation);
        advance(0.5);
        View& main = saver.view();
        for (View* overlay : {saver.topOverlay(), saver.bottomOverlay()}) {
            EXPECT_TRUE(within(overlay->frame(), main.bounds()));
            expectLaidApart(*overlay);
        }
        Rect cover = saver.scrollView()->frame();
        for (View* side : {static_cast<View*>(saver.repeatButton()), static_cast<View*>(saver.shuffleButton()),
                           labelledIn(main, "Volume Down"), static_cast<View*>(saver.volumeSlider()),
                           labelledIn(main, "Volume Up"), labelledIn(main, "Done"), labelledIn(main, "Playlist")}) {
            ASSERT_TRUE(side);
            Rect shown = side->superview()->convertRectTo(side->frame(), &main);
            EXPECT_GE(shown.minX(), cover.minX()) << nameOf(*side);
            EXPECT_LE(shown.maxX(), cover.maxX()) << nameOf(*side);
        }
        Rect dots = saver.pageControl()->frame();
        EXPECT_TRUE(within(dots, saver.scrollView()->frame()));
        for (View* overlay : {saver.topOverlay(), saver.bottomOverlay()})
            EXPECT_FALSE(dots.intersects(overlay->frame())) << "the page dots under an overlay";
    }
}

TEST_F(HVNowPlayingScreenSaverTest, TheTransportButtonsAreDrawnAsLightAsPlayOnTheDarkOverlay) {
    HVNowPlayingScreenSaver& saver = present();
    ASSERT_TRUE(driver->tap(*saver.scrollView()));
    advance(0.5);
    auto drawn = ViewRenderer::renderToImage(saver.view());
    auto frameOf = [&](View& button) {
        return button.superview()->convertRectTo(button.frame(), &saver.view());
    };
    double play = brightestIn(*drawn, frameOf(*saver.modeButton()));
    EXPECT_GT(play, 0.8);
    for (const char* label : {"Previous", "Next"}) {
        SCOPED_TRACE(label);
        View* button = labelledIn(*saver.bottomOverlay(), label);
        ASSERT_TRUE(button);
        EXPECT_TRUE(dynamic_cast<Control&>(*button).isEnabled());
        EXPECT_NEAR(brightestIn(*drawn, frameOf(*button)), play, 0.1) << "drawn greyed as if disabled";
    }
}

TEST_F(HVNowPlayingScreenSaverTest, DoneShowsTheStatusBarAndFadesTheSaverOut) {
    HVNowPlayingScreenSaver& saver = present();
    ASSERT_TRUE(driver->tap(*saver.scrollView()));
    advance(0.5);
    ASSERT_TRUE(driver->tap(labelled("Done")));
    advance(0.1);
    EXPECT_LT(saver.view().presentationAlpha(), 1);
    advance(0.5);
    EXPECT_FALSE(shared.tabs->modalViewController());
    EXPECT_FALSE(saver.view().superview());
    EXPECT_FALSE(SharedApplication::shared().isStatusBarHidden());
    // Kept for the run: shown again, it is the same screen; Escape closes
    // it as Done does.
    EXPECT_EQ(&present(), &saver);
    saver.view().window()->typeEscape();
    advance(0.6);
    EXPECT_FALSE(shared.tabs->modalViewController());
}

// Closed, the saver asks for no frames while the track plays on: its slider
// (which glides on a track of ten minutes) and its lyrics page (which
// scrolls every second) stand still out of sight, yet keep up; the window
// shows the panel's new time once a second. The pages' timers stop, the
// application's waking starts none, and they run again once it is back.
TEST_F(HVNowPlayingScreenSaverTest, ClosedItAsksForNoFramesWhileTheTrackPlaysOn) {
    giveLongLyrics();
    HVNowPlayingScreenSaver& saver = present();
    ASSERT_TRUE(quiet());
    player->setDuration(600);
    player->setTime(100);
    advance(1);
    saver.dismissMe();
    advance(0.5);
    ASSERT_FALSE(saver.view().window());
    CountingDisplay display(*window);
    for (int second = 1; second <= 5; ++second) {
        int before = display.frames();
        player->setTime(100 + second);
        for (int step = 0; step < 20; ++step) {
            advance(0.05);
            display.step();
        }
        EXPECT_LE(display.frames() - before, 1) << "in second " << second;
    }
    EXPECT_EQ(saver.progressBar()->value(), 105);
    EXPECT_EQ(saver.elapsed()->text(), "1:45");

    auto& playlist = dynamic_cast<HVNPSaverPlaylist&>(*saver.pageViewControllers()[1]);
    auto& lyrics = dynamic_cast<HVNPSaverLyrics&>(*saver.pageViewControllers()[2]);
    NotificationCenter::defaultCenter().post(HVNPSaverPlaylist::kWakeupNotification);
    EXPECT_FALSE(playlist.updateTimerRuns());
    EXPECT_FALSE(lyrics.updateTimerRuns());
    present();
    EXPECT_TRUE(playlist.updateTimerRuns());
    EXPECT_TRUE(lyrics.updateTimerRuns());
}

}  // namespace
}  // namespace hv
