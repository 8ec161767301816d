// The tutorials: the frame that plays their tables, each tutorial left
// alone to its last page, Next and Back, and closing, which ends them.

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Classes/appstate/AppState.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Classes/tutorials/HVHBase.h"
#include "Classes/tutorials/HVHContext.h"
#include "Classes/tutorials/HVHMode.h"
#include "Classes/tutorials/HVHMultiPlayer.h"
#include "Classes/tutorials/HVHNowPlaying.h"
#include "Classes/tutorials/HVHPadMain.h"
#include "Classes/tutorials/TutorialScript.h"
#include "Classes/tutorials/Tutorials.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/CairoSurface.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/ViewRenderer.h"
#include "tests/UI/UITestSupport.h"
#include "tests/support/EmptyUserDefaults.h"

namespace hv {
namespace {

class TutorialsTest : public DrivenUITest {
protected:
    void SetUp() override {
        DrivenUITest::SetUp();
        AppState::resetForTesting();
        emptyUserDefaults();
        presenter = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        presenter->view().setFrame(window->bounds());
        window->addSubview(presenter->viewPointer());
    }
    void TearDown() override {
        // Whatever a tutorial still has armed runs out before the test ends.
        advance(70, 0.5);
        presenter.reset();
        DrivenUITest::TearDown();
    }

    // Presents a new tutorial and lets its sheet rise.
    std::shared_ptr<HVHBase> start(Tutorial which) {
        auto tutorial = Tutorials::present(which, *presenter);
        advance(Animator::kTransitionDuration);
        return tutorial;
    }

    static double alphaOf(const HVHBase& tutorial, const std::string& outlet) {
        View* view = tutorial.outlet(outlet);
        return view ? view->alpha() : -1;
    }
    static std::string exitTitle(const HVHBase& tutorial) {
        auto* exit = dynamic_cast<Button*>(tutorial.outlet("exitButton"));
        return exit ? exit->titleForState(StateNormal) : "";
    }
    static bool onLastPage(const HVHBase& tutorial) {
        return exitTitle(tutorial) == "Exit" && alphaOf(tutorial, "nextButton") == 0;
    }

    // The part of the sheet above its texts, where the pictures stand.
    static Rect pictureBox(HVHBase& tutorial) {
        View& sheet = tutorial.view();
        double top = sheet.bounds().height();
        for (const auto& text : sheet.subviews())
            if (dynamic_cast<TextView*>(text.get())) top = std::min(top, text->frame().minY());
        return {0, 0, sheet.bounds().width(), top};
    }
    // The pictures shown now (their images' views, not faded out).
    static std::vector<ImageView*> shownPictures(View& view) {
        std::vector<ImageView*> shown;
        if (view.isHidden() || view.alpha() == 0) return shown;
        if (auto* picture = dynamic_cast<ImageView*>(&view); picture && picture->image()) shown.push_back(picture);
        for (const auto& child : view.subviews())
            for (ImageView* picture : shownPictures(*child)) shown.push_back(picture);
        return shown;
    }
    // The smallest rectangle holding every pixel of the box drawn otherwise
    // than the sheet's own background.
    static Rect drawnExtent(HVHBase& tutorial, const Rect& box) {
        auto drawn = ViewRenderer::renderToImage(tutorial.view());
        Color background = tutorial.view().backgroundColor();
        double minX = box.maxX(), minY = box.maxY(), maxX = box.minX(), maxY = box.minY();
        for (int y = int(box.minY()); y < int(box.maxY()); y += 2)
            for (int x = int(box.minX()); x < int(box.maxX()); x += 2) {
                Color pixel = drawn->pixel(x, y);
                double difference = std::abs(pixel.red - background.red) + std::abs(pixel.green - background.green) +
                                    std::abs(pixel.blue - background.blue);
                if (difference < 0.1) continue;
                minX = std::min(minX, double(x)), maxX = std::max(maxX, x + 2.0);
                minY = std::min(minY, double(y)), maxY = std::max(maxY, y + 2.0);
            }
        return maxX > minX ? Rect{minX, minY, maxX - minX, maxY - minY} : Rect{};
    }
    // Whether a pixel of one picture lies under a pixel of the other.
    static bool drawnOver(ImageView& one, ImageView& other, View& sheet) {
        Rect both = one.convertRectTo(one.bounds(), &sheet).intersection(other.convertRectTo(other.bounds(), &sheet));
        auto opaqueAt = [&](ImageView& picture, Point inSheet) {
            Point at = picture.convertPointFrom(inSheet, &sheet);
            const DrawableImage& image = *picture.image();
            double scale = image.pixelWidth() / picture.bounds().width();
            return image.surface().pixel(int(at.x * scale), int(at.y * scale)).alpha > 0.1;
        };
        for (double y = both.minY(); y < both.maxY(); y += 1)
            for (double x = both.minX(); x < both.maxX(); x += 1)
                if (opaqueAt(one, {x, y}) && opaqueAt(other, {x, y})) return true;
        return false;
    }

    // Where each view of a tutorial's sheet stands and how far it shows.
    static std::vector<std::pair<Point, double>> picturePoses(View& sheet) {
        std::vector<std::pair<Point, double>> poses;
        for (const auto& child : sheet.subviews()) {
            poses.push_back({child->center(), child->alpha()});
            for (auto& pose : picturePoses(*child)) poses.push_back(pose);
        }
        return poses;
    }

    // The players popover's wrapper, a page in it, presented over the window.
    struct PlayersPopover {
        std::shared_ptr<ViewController> page = std::make_shared<ViewController>();
        std::shared_ptr<MPRootIpad> wrapper = std::make_shared<MPRootIpad>(page);
        std::shared_ptr<PopoverController> popover = std::make_shared<PopoverController>(wrapper);
    };
    PlayersPopover presentPlayersPopover() {
        PlayersPopover shown;
        shown.wrapper->setPopoverController(shown.popover);
        shown.popover->presentPopoverFromRect({0, 0, 10, 10}, *window, PopoverArrowAny, false);
        return shown;
    }

    std::shared_ptr<NavigationController> presenter;
};

struct TutorialCase {
    Tutorial which;
    const char* interfaceFile;
    const char* helpKey;
    const TutorialScript& (*script)();
    double leftAlone;  // the first page's second and every page's wait
    const char* shownAtTheEnd;
    const char* hiddenAtTheEnd;
};

const TutorialCase kTutorials[] = {
    {Tutorial::Context, "HVHContext", "ContextmenuHelp", &HVHContext::script, 1.0 + 6.0 + 5.0, "imgContextMenu",
     "imgTable"},
    {Tutorial::Mode, "HVHModePad", "ModeHelp", &HVHMode::script, 1.0 + 7.0 + 8.0 + 10.0 + 1.8 + 4.0 + 10.0 + 1.8,
     "imgIconAddNext", "imgIconAdd"},
    {Tutorial::NowPlaying, "HVHNowPlaying", "NowPlayingHelp", &HVHNowPlaying::script,
     1.0 + 7.0 + 8.0 + 9.0 + 0.8 + 0.8, "imgPlaylistBlack", "imgPlayersGrey"},
    {Tutorial::Players, "HVHMultiPlayerPad", "MultiPlayerHelp1", &HVHMultiPlayer::script,
     1.0 + 8.5 + 5.0 + 1.6 + 6.0 + 4.5 + 5.0 + 1.5 + 5.0 + 1.0 + 6.0 + 4.0 + 1.3 + 1.2 + 0.3 + 0.6 + 7.0,
     "textMSSwitch", "textMSSync"},
    {Tutorial::MainScreen, "HVHPadMain", "MainHelp", &HVHPadMain::script,
     1.0 + 7.0 + 1.6 + 8.0 + 1.6 + 6.0 + 3.6 + 5.0 + 4.3 + 5.0 + 3.5 + 5.0 + 8.0 + 1.6, "gs_text_global",
     "gs_text_local"},
};

// Every name a table uses is an outlet of its interface file: a misspelt
// one would leave its picture standing still without a word.
TEST_F(TutorialsTest, EveryOutletATableNamesIsInItsInterfaceFile) {
    for (const TutorialCase& c : kTutorials) {
        SCOPED_TRACE(c.interfaceFile);
        auto tutorial = Tutorials::make(c.which);
        EXPECT_EQ(tutorial->interfaceFileName(), c.interfaceFile);
        tutorial->view();
        std::set<std::string> named;
        auto note = [&](const std::vector<TutorialScript::Change>& changes) {
            for (const auto& change : changes) named.insert(change.outlets.begin(), change.outlets.end());
        };
        const TutorialScript& script = c.script();
        note(script.setUp);
        for (const auto& step : script.steps) {
            for (const auto& block : step.blocks) note(block.changes);
            for (const std::string& name : step.cancels) EXPECT_TRUE(script.step(name)) << name;
            EXPECT_TRUE(step.next.empty() || script.step(step.next)) << step.next;
        }
        for (const auto& text : script.texts) {
            named.insert(text.outlet);
            EXPECT_TRUE(dynamic_cast<TextView*>(tutorial->outlet(text.outlet))) << text.outlet;
        }
        for (const std::string& name : named) EXPECT_TRUE(tutorial->outlet(name)) << name;
    }
}

TEST_F(TutorialsTest, LeftAloneEachReachesItsLastPageAtTheSumOfItsWaitsAndStaysThere) {
    for (const TutorialCase& c : kTutorials) {
        SCOPED_TRACE(c.interfaceFile);
        // Started from the help page it shows even when marked, and marks
        // itself again.
        AppState::add("1.0", c.helpKey);
        auto tutorial = start(c.which);
        ASSERT_EQ(presenter->modalViewController(), tutorial);
        EXPECT_EQ(AppState::get(c.helpKey).stringValue(), "1.0");
        EXPECT_EQ(tutorial->view().backgroundColor(), Color::rgb255(199, 217, 240));
        EXPECT_EQ(exitTitle(*tutorial), "Skip Help");
        EXPECT_EQ(alphaOf(*tutorial, "backButton"), 0);

        // Each page is armed when the one before ran, a step of the clock
        // late at most: in small steps the pages come on time.
        advance(c.leftAlone - Animator::kTransitionDuration - 0.1, 0.01);
        EXPECT_FALSE(onLastPage(*tutorial));
        advance(0.3, 0.01);
        EXPECT_TRUE(onLastPage(*tutorial));
        EXPECT_EQ(alphaOf(*tutorial, c.shownAtTheEnd), 1);
        EXPECT_EQ(alphaOf(*tutorial, c.hiddenAtTheEnd), 0);
        advance(30, 1);
        EXPECT_TRUE(onLastPage(*tutorial));

        tutorial->dismissMe();
        advance(Animator::kTransitionDuration);
        EXPECT_FALSE(presenter->modalViewController());
    }
}

// Page by page the pictures shown lie whole inside the box above the
// texts, and together they fill most of it.
TEST_F(TutorialsTest, EveryPageDrawsItsPicturesWholeAndLargeInTheBoxAboveTheTexts) {
    constexpr double kFilled = 0.4;
    for (const TutorialCase& c : kTutorials) {
        SCOPED_TRACE(c.interfaceFile);
        auto tutorial = start(c.which);
        advance(6, 0.5);
        Rect box = pictureBox(*tutorial);
        for (int page = 0; page < 20; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            for (ImageView* picture : shownPictures(tutorial->view())) {
                Rect frame = picture->convertRectTo(picture->bounds(), &tutorial->view());
                Rect seen = box;
                for (View* clip = picture->superview(); clip; clip = clip->superview())
                    if (clip->clipsToBounds()) seen = seen.intersection(clip->convertRectTo(clip->bounds(), &tutorial->view()));
                EXPECT_TRUE(frame.intersection(seen) == frame) << "cut: " << picture->image()->size().width << " x "
                                                              << picture->image()->size().height << " at "
                                                              << frame.minX() << ", " << frame.minY();
            }
            Rect extent = drawnExtent(*tutorial, box);
            EXPECT_GE(extent.width() * extent.height(), kFilled * box.width() * box.height())
                << "drawn " << extent.width() << " x " << extent.height() << " of " << box.width() << " x "
                << box.height();
            if (onLastPage(*tutorial)) break;
            tutorial->showNextPage();
            advance(6, 0.5);
        }
        tutorial->dismissMe();
        advance(Animator::kTransitionDuration);
    }
}

// Where a hand holds a finger on an item for a second, the badge saying so
// stands beside the hand, not under it.
TEST_F(TutorialsTest, TheHandHoldingForASecondLeavesTheBadgeInSight) {
    struct Case {
        Tutorial which;
        int nexts;  // from the first page to the one with the badge
        const char *hand, *badge;
    } cases[] = {{Tutorial::Context, 1, "imgHand", "img1sec"}, {Tutorial::MainScreen, 4, "hand_bottom", "st_1sec"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badge);
        auto tutorial = start(c.which);
        advance(2, 0.5);
        for (int next = 0; next < c.nexts; ++next) {
            tutorial->showNextPage();
            advance(next + 1 < c.nexts ? 6 : 3.5, 0.1);
        }
        auto* hand = dynamic_cast<ImageView*>(tutorial->outlet(c.hand));
        auto* badge = dynamic_cast<ImageView*>(tutorial->outlet(c.badge));
        ASSERT_TRUE(hand && badge);
        ASSERT_EQ(hand->alpha(), 1);
        ASSERT_EQ(badge->alpha(), 1);
        EXPECT_FALSE(drawnOver(*hand, *badge, tutorial->view()));
        tutorial->dismissMe();
        advance(Animator::kTransitionDuration);
    }
}

TEST_F(TutorialsTest, TheAccessibilityTextJoinsTheTextsInTheirOrder) {
    auto tutorial = start(Tutorial::Context);
    std::string expected = std::string(HVHContext::script().texts[0].text) + " - \n - " +
                           HVHContext::script().texts[1].text + " - \n - " + HVHContext::script().texts[2].text;
    EXPECT_EQ(tutorial->outlet("accView")->accessibilityLabel(), expected);
    EXPECT_EQ(dynamic_cast<TextView*>(tutorial->outlet("textPress"))->text(),
              "You open the context menu by touching and holding an item for 1sec.");
}

TEST_F(TutorialsTest, NextShowsTheFollowingPageAtOnceAndStopsThePagesAdvancing) {
    auto tutorial = start(Tutorial::Context);
    advance(1.0);
    EXPECT_EQ(alphaOf(*tutorial, "textIntro"), 1);
    View* next = driver->findByText("Next");
    ASSERT_TRUE(next);
    ASSERT_TRUE(driver->tap(*next)) << driver->problem();
    EXPECT_TRUE(tutorial->manualSkip());
    EXPECT_EQ(alphaOf(*tutorial, "textPress"), 1);
    EXPECT_EQ(alphaOf(*tutorial, "backButton"), 1);
    EXPECT_EQ(tutorial->nextAction(), "showContextMenu");
    advance(20, 0.5);
    EXPECT_EQ(alphaOf(*tutorial, "textContextMenu"), 0);
    EXPECT_FALSE(onLastPage(*tutorial));
    ASSERT_TRUE(driver->tap(*next)) << driver->problem();
    EXPECT_TRUE(onLastPage(*tutorial));
}

// A page's sub-steps play on after Next: the playlist page's hand strokes
// to the last page by themselves.
TEST_F(TutorialsTest, NextKeepsTheSubStepsAlreadyArmed) {
    auto tutorial = start(Tutorial::NowPlaying);
    for (int page = 0; page < 4; ++page) tutorial->showNextPage();
    EXPECT_EQ(alphaOf(*tutorial, "textPlaylist"), 1);
    EXPECT_EQ(tutorial->nextAction(), "showPlaylistPage");
    EXPECT_FALSE(onLastPage(*tutorial));
    advance(1.7, 0.1);
    EXPECT_TRUE(onLastPage(*tutorial));
    EXPECT_EQ(tutorial->outlet("imgPlaylistBlack")->center(), (Point{160, 273}));
}

// Back returns to the first page for good: the sub-steps the page it left
// had armed would otherwise bring the last page's pictures over it.
TEST_F(TutorialsTest, BackShowsTheFirstPageAndCancelsTheSubStepsOfThePageItLeft) {
    auto tutorial = start(Tutorial::NowPlaying);
    for (int page = 0; page < 4; ++page) tutorial->showNextPage();
    View* back = driver->findByText("Back");
    ASSERT_TRUE(back);
    ASSERT_TRUE(driver->tap(*back)) << driver->problem();
    advance(5, 0.1);
    EXPECT_EQ(alphaOf(*tutorial, "textIntro"), 1);
    EXPECT_EQ(alphaOf(*tutorial, "textPlaylist"), 0);
    EXPECT_EQ(alphaOf(*tutorial, "imgPlaylistBlack"), 0);
    EXPECT_EQ(alphaOf(*tutorial, "nextButton"), 1);
    EXPECT_EQ(alphaOf(*tutorial, "backButton"), 0);
    EXPECT_EQ(exitTitle(*tutorial), "Skip Help");
    EXPECT_EQ(tutorial->nextAction(), "showCoverPage");
    EXPECT_TRUE(tutorial->manualSkip());
}

TEST_F(TutorialsTest, NextReplaysTheModeTouchUntilItsSecondHalfRan) {
    auto tutorial = start(Tutorial::Mode);
    for (int page = 0; page < 4; ++page) tutorial->showNextPage();
    EXPECT_EQ(alphaOf(*tutorial, "textIntro2"), 1);
    EXPECT_EQ(tutorial->nextAction(), "showTouch");
    tutorial->showNextPage();
    EXPECT_EQ(alphaOf(*tutorial, "textIntro2"), 1);
    EXPECT_EQ(alphaOf(*tutorial, "textAdd"), 0);
    advance(1.9, 0.1);
    EXPECT_EQ(tutorial->nextAction(), "showAdd");
    tutorial->showNextPage();
    EXPECT_EQ(alphaOf(*tutorial, "textAdd"), 1);
    EXPECT_EQ(alphaOf(*tutorial, "textIntro2"), 0);
}

// Escape closes it as Skip Help does.
TEST_F(TutorialsTest, ClosingOnTheFirstPageStillMarksItShown) {
    struct Case {
        Tutorial which;
        bool byEscape;
    };
    for (const Case& c : {Case{Tutorial::MainScreen, false}, Case{Tutorial::Context, true}}) {
        ASSERT_FALSE(Tutorials::wasShown(c.which));
        start(c.which);
        if (c.byEscape) {
            window->typeEscape();
        } else {
            View* skip = driver->findByText("Skip Help");
            ASSERT_TRUE(skip);
            ASSERT_TRUE(driver->tap(*skip)) << driver->problem();
        }
        advance(Animator::kTransitionDuration);
        EXPECT_FALSE(presenter->modalViewController()) << c.byEscape;
        EXPECT_TRUE(Tutorials::wasShown(c.which)) << c.byEscape;
    }
}

// Closed, a tutorial plays nothing more: the steps it had armed end as it
// goes, whether its sheet was skipped or the popover it stood in went, and
// its pictures stay as they were; the sheet goes when its slide has.
TEST_F(TutorialsTest, ClosingEndsTheArmedSteps) {
    std::weak_ptr<ViewController> weak = start(Tutorial::Context);
    advance(1.5);
    auto* sheet = dynamic_cast<HVHBase*>(weak.lock().get());
    ASSERT_TRUE(sheet);
    std::shared_ptr<View> skipped = sheet->view().shared_from_this();
    auto poses = picturePoses(*skipped);
    sheet->dismissMe();
    advance(Animator::kTransitionDuration);
    ASSERT_FALSE(presenter->modalViewController());
    RunLoop::main().drain();
    EXPECT_TRUE(weak.expired());
    advance(12, 0.1);
    EXPECT_EQ(picturePoses(*skipped), poses) << "skipped";

    PlayersPopover shown = presentPlayersPopover();
    auto players = Tutorials::make(Tutorial::Players);
    shown.wrapper->pushViewController(players, false);
    advance(1.5);
    poses = picturePoses(players->view());
    shown.popover->dismissPopoverAnimated(false);
    advance(12, 0.1);
    EXPECT_EQ(picturePoses(players->view()), poses) << "its popover gone";
}

// Inside the players popover's wrapper the tutorial sizes the popover and
// closing pops it back to the page; so does Escape, and a second Escape
// closes the popover as a tap outside it would.
TEST_F(TutorialsTest, ThePlayersTutorialInThePopoverSizesItAndClosingPops) {
    PlayersPopover shown = presentPlayersPopover();
    for (bool byEscape : {false, true}) {
        auto tutorial = Tutorials::make(Tutorial::Players);
        shown.wrapper->pushViewController(tutorial, false);
        advance(0.5);
        EXPECT_EQ(tutorial->contentSizeForViewInPopover(), (Size{320, 460}));
        if (byEscape) {
            window->typeEscape();
        } else {
            tutorial->dismissMe();
        }
        advance(0.5);
        EXPECT_EQ(shown.wrapper->topViewController(), shown.page.get()) << byEscape;
        EXPECT_TRUE(shown.popover->isPopoverVisible()) << byEscape;
    }
    window->typeEscape();
    EXPECT_FALSE(shown.popover->isPopoverVisible());
}

}  // namespace
}  // namespace hv
