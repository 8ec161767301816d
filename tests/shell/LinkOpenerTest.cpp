/*
 * Checks how addresses from outside the program turn into link checks, menus and log-ins, and how
 * the app delegate picks its search and keeps the screens it shares. LinkOpenerTest puts its own
 * link checker and menu maker in place: the checker files each question with its callback, a test
 * advances the clock until the question arrives, then calls answer() and counts the menus.
 * SharedScreensTest gives each test a fresh delegate and lets transitions finish before that
 * delegate goes. The two table tests need neither fixture.
 */
#include <gtest/gtest.h>

#include "Classes/app/HVLinkOpener.h"
#include "Classes/Facebook/HVFacebook.h"
#include "Classes/app/Hovra4iPadAppDelegate.h"
#include "Classes/nowplaying/HVNowPlayingPad.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/Window.h"
#include "tests/server/ServerTestSupport.h"

namespace hv {
namespace {

TEST(LinkInTextTest, TheFirstLinkIsTakenWithItsOwnSchemePrefix) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"listen: http://radio.example/stream.mp3 now", "http://radio.example/stream.mp3"},
        {"hovra://https://open.example/track/12?x=1", "hovra://https://open.example/track/12?x=1"},
        {"hovra:http://a.example", "hovra:http://a.example"},
        {"zudu://spotify:track", "zudu://spotify:track"},
        {"spotify://user", "spotify://user"},
        {"sbox://http://b.example", "sbox://http://b.example"},
        {"first http://one.example then http://two.example", "http://one.example"},
        {"no link here", std::nullopt},
        {"ftp://files.example", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, link] : cases) EXPECT_EQ(HVLinkOpener::linkInText(text), link) << text;
}

// An opener whose checker keeps the questions for the test to answer, and
// whose menus are counted.
class LinkOpenerTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // The entry is kept by shared pointer so that answer() can fill it in later, but the
        // callback stays weak, so a waiting question does not keep its receiver alive.
        linkChecker_ = HVLinkOpener::setLinkChecker(
            [this](std::shared_ptr<LinkData> entry, std::weak_ptr<LinkCheckerCallback> callback) {
                checked.push_back(std::move(entry));
                answers.push_back(std::move(callback));
            });
        // Only an empty address yields no menu here. The count is not taken in this maker but in
        // the callback given to the opener, which runs when a menu is to be shown.
        menuMaker_ = HVLinkOpener::setMenuMaker([](const std::string& url, const std::string&) {
            return url.empty() ? nullptr : std::make_shared<ViewController>();
        });
    }
    void TearDown() override {
        // The opener is a member and would otherwise outlive the base fixture's TearDown.
        opener.reset();
        ServerTest::TearDown();
    }
    // Plays the checker's reply to question `index`, counted in the order the questions arrived.
    // The final address is simply the one asked about, and an expired callback is skipped.
    void answer(size_t index, bool music) {
        const std::shared_ptr<LinkData>& result = checked[index];
        result->setMusicUrl(music);
        result->setFinalUrl(result->contentUrl());
        if (auto callback = answers[index].lock()) callback->getLinkCheckResult(result);
    }

    // Filled together by the checker, so one index names a question in both vectors.
    std::vector<std::shared_ptr<LinkData>> checked;
    std::vector<std::weak_ptr<LinkCheckerCallback>> answers;
    int menus = 0;
    std::unique_ptr<HVLinkOpener> opener =
        std::make_unique<HVLinkOpener>([this](const std::shared_ptr<ViewController>&) { ++menus; });
    // Declared after the vectors and therefore destroyed before them, since the checker's lambda
    // writes into both through `this`.
    Registration linkChecker_;
    Registration menuMaker_;
};

TEST_F(LinkOpenerTest, OnlyNewPasteboardTextsWithALinkAreCheckedFiveSecondsLater) {
    Pasteboard::general().setString("just words");
    opener->handlePasteboardURL();
    Pasteboard::general().setString("see http://music.example/a");
    opener->handlePasteboardURL();
    // 4.5 and 0.5 seconds make the five: nothing may be asked before the second step.
    advance(4.5);
    EXPECT_TRUE(checked.empty());
    advance(0.5);
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked[0]->contentUrl(), "http://music.example/a");
    EXPECT_EQ(checked[0]->theId(), Value("Clipboard"));
    // The pasteboard still holds the same text, so even six seconds, longer than the delay, bring
    // no second question.
    opener->handlePasteboardURL();
    advance(6);
    EXPECT_EQ(checked.size(), 1u);
}

TEST_F(LinkOpenerTest, ChecksInFlightOpenOneMenuAndTheLockLastsTenSeconds) {
    EXPECT_FALSE(opener->handleOpenURL(""));
    EXPECT_TRUE(opener->handleOpenURL("hovra://http://one.example"));
    EXPECT_TRUE(opener->handleOpenURL("http://two.example"));
    advance(0.5);
    ASSERT_EQ(checked.size(), 2u);
    EXPECT_EQ(checked[0]->contentUrl(), "hovra://http://one.example");
    // An opened address carries no id, unlike a pasteboard text, which is marked "Clipboard".
    EXPECT_FALSE(checked[0]->theId());
    // A link that is not music opens nothing and leaves the other check free to open its menu.
    answer(0, false);
    EXPECT_EQ(menus, 0);
    answer(1, true);
    // This answer is for music too, but the menu from answer 1 has already taken the lock, so the
    // count stays at 1.
    answer(0, true);
    EXPECT_EQ(menus, 1);
    EXPECT_TRUE(opener->isLocked());

    opener->handleOpenURL("http://three.example");
    advance(0.5);
    EXPECT_EQ(checked.size(), 2u);
    // With the 0.5 seconds above this makes ten since the menu opened, the moment the lock ends.
    advance(9.5);
    EXPECT_FALSE(opener->isLocked());
    // The address turned away during the lock is accepted now: being refused does not mark it as
    // already seen.
    opener->handleOpenURL("http://three.example");
    advance(0.5);
    EXPECT_EQ(checked.size(), 3u);
}

TEST_F(LinkOpenerTest, AnAnswerAfterTheOpenerIsGoneGoesNowhere) {
    opener->handleOpenURL("http://one.example");
    advance(0.5);
    ASSERT_EQ(checked.size(), 1u);
    // The question is still open here. `menus` belongs to the fixture, so it can be read after the
    // opener is gone.
    opener.reset();
    answer(0, true);
    EXPECT_EQ(menus, 0);
}

// Without the capability the answer is false in every row. With it, an account service makes the
// search global whatever the mode; otherwise just the text "local" keeps it local, so an unset
// mode or the number 1 counts as global.
TEST(SearchRoutingTest, TheModeTheServiceAndTheCapabilityChooseTheSearch) {
    struct Case {
        Value mode;
        bool accountService;
        bool canGlobalsearch;
        bool global;
    };
    const Case cases[] = {
        {Value(), false, true, true},          {Value("global"), false, true, true},
        {Value("local"), false, true, false},  {Value("local"), true, true, true},
        {Value("global"), false, false, false}, {Value("local"), true, false, false},
        {Value(1), false, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hovra4iPadAppDelegate::useGlobalSearch(c.mode, c.accountService, c.canGlobalsearch), c.global)
            << c.mode.description() << " " << c.accountService << c.canGlobalsearch;
}

class SharedScreensTest : public ServerTest {
protected:
    void TearDown() override {
        // A popover's transition ends while its window exists: the
        // process's animator would stay busy into the next test.
        advance(1.0);
        delegate.reset();
        // Work still queued on the main loop runs here, with the delegate gone but the server
        // fixture still up.
        RunLoop::main().drain();
        ServerTest::TearDown();
    }
    std::shared_ptr<Hovra4iPadAppDelegate> delegate = std::make_shared<Hovra4iPadAppDelegate>();
};

TEST_F(SharedScreensTest, WithoutAGlobalSearchEveryToggleStoresGlobalAndTheButtonStaysBordered) {
    delegate->setGlobalSearchButton();
    // Two rounds, because a toggle that really alternated could pass the first and would show on
    // the second.
    for (int toggle = 0; toggle < 2; ++toggle) {
        delegate->toggleGlobalSearchButton();
        EXPECT_EQ(HovraAppAppDelegate::getAppStateForKey("HovraSearchMode").stringValue(), "global");
        EXPECT_EQ(delegate->globalSearchButton()->style(), BarButtonItemStyle::Bordered);
        EXPECT_FALSE(delegate->searchesGlobally());
    }
}

// The session answers for its own scheme, whatever it makes of the
// address; every other address goes to the link opener.
TEST_F(SharedScreensTest, OpenedAddressesOfTheFacebookSchemeGoToTheSession) {
    // The session is shared by the whole process, so a token from an earlier test must go first.
    HVFacebook::resetForTesting();
    const std::string scheme = HVFacebook::HovraAppUrl();
    EXPECT_EQ(scheme, "fb482915730046621");
    EXPECT_TRUE(delegate->handleOpenURL(scheme + "://authorize#access_token=Opened&expires_in=3600"));
    EXPECT_EQ(HVFacebook::sharedInstance()->accessToken(), "Opened");
    EXPECT_EQ(HovraAppAppDelegate::getAppStateForKey(HVFacebook::kTokenKey), Value("Opened")) << "kept for the next run";
    // The scheme is right but "elsewhere" is not the log-in's "authorize": the address is refused
    // and the token already held stays.
    EXPECT_FALSE(delegate->handleOpenURL(scheme + "://elsewhere#access_token=Other"));
    EXPECT_EQ(HVFacebook::sharedInstance()->accessToken(), "Opened");
    EXPECT_FALSE(delegate->handleOpenURL(""));
    EXPECT_TRUE(delegate->handleOpenURL("http://music.example/a"));
    // The log-in also wrote to the app state, which would carry over into later tests if the keys
    // stayed.
    for (const char* key : {HVFacebook::kTokenKey, HVFacebook::kExpirationKey, HVFacebook::kEnabledKey})
        HovraAppAppDelegate::removeAppStateForKey(Value(key));
    HVFacebook::resetForTesting();
}

TEST_F(SharedScreensTest, AContextMenuShowsInAPopoverUntilTheUserDismissesIt) {
    delegate->window().makeKeyAndVisible();
    delegate->showContextMenu(std::make_shared<ViewController>());
    PopoverController* popover = delegate->contextMenuPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isPopoverVisible());
    // The driver is handed the test's clock, so the time a tap needs passes without real waiting.
    ViewDriver driver(delegate->window(), [this](TimeInterval t) { advance(t); });
    View* outside = driver.findByLabel("PopoverDismiss");
    ASSERT_NE(outside, nullptr);
    ASSERT_TRUE(driver.tap(*outside)) << driver.problem();
    RunLoop::main().drain();
    // The delegate has let the popover go by now, so the raw pointer taken above must not be used
    // any more.
    EXPECT_EQ(delegate->contextMenuPopover(), nullptr);
}

TEST_F(SharedScreensTest, TheNowPlayingScreenIsTheOneSetElseAPanelMadeOnce) {
    EXPECT_EQ(delegate->NPviewController(), nullptr);
    auto nowPlaying = delegate->getNowPlaying();
    ASSERT_NE(dynamic_cast<HVNowPlayingPad*>(nowPlaying.get()), nullptr);
    EXPECT_TRUE(nowPlaying->hidesBottomBarWhenPushed());
    EXPECT_EQ(delegate->getNowPlaying(), nowPlaying);
    auto set = std::make_shared<ViewController>();
    delegate->setNPviewController(set);
    // A screen that is set wins even over a panel already made.
    EXPECT_EQ(delegate->getNowPlaying(), set);
}

// A server change makes "on top" what shows; a player change keeps it on top.
TEST_F(SharedScreensTest, NowPlayingIsOnTopWhileItIsTheTopOfItsStack) {
    auto nowPlaying = std::make_shared<ViewController>();
    delegate->setNPviewController(nowPlaying);
    auto stack = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    stack->pushViewController(nowPlaying, false);
    Notification change{"HovraServersCurrentServerChanged", nullptr, Value()};
    delegate->notifyServerChange(change);
    EXPECT_TRUE(delegate->npOnTop());
    stack->popViewControllerAnimated(false);
    // The screen has already left the stack, yet the flag stays true: a player change carries it
    // over, and the server change that follows reads the stack again and clears it.
    delegate->announcePlayerChange();
    EXPECT_TRUE(delegate->npOnTop());
    delegate->notifyServerChange(change);
    EXPECT_FALSE(delegate->npOnTop());
    // The carrying over works for false as well; a player change does not raise the flag.
    delegate->announcePlayerChange();
    EXPECT_FALSE(delegate->npOnTop());
}

TEST_F(SharedScreensTest, TheLoadingViewIsMadeOnceWithItsText) {
    View* spinner = delegate->spinner();
    ASSERT_NE(spinner, nullptr);
    // The text sits in the subview tagged 2, apart from the tag of the loading view itself.
    EXPECT_EQ(spinner->viewWithTag(2)->displayedText(), "Loading...");
    EXPECT_EQ(delegate->spinner(), spinner);
    // A table keeps the view tagged so above the rows it adds later.
    EXPECT_EQ(spinner->tag(), BVTableView::kSpinnerTag);
}

}  // namespace
}  // namespace hv
