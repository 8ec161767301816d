/*
 * Drives the Twitter set-up page by taps on a window and checks its labels, its switch and how
 * often it has the menus rebuilt. The page cases work on the shared manager and the shared UI
 * delegate, not on the private pair the base fixture makes, and both sides read the same stored
 * settings. A case therefore stores a log-in first and then opens the page or taps a button, which
 * picks it up. The last cases need no set-up page: they check the UI delegate's log lines, its
 * progress cover and the opening of a web link.
 */
#include <functional>

#include "Classes/Twitter/LocalTwitterUIDelegate.h"
#include "Classes/Twitter/TimelineViewController.h"
#include "Classes/Twitter/TwitterLoginViewController.h"
#include "Classes/server/HVServer.h"
#include "Classes/sharing/WebsiteController.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/ViewRenderer.h"
#include "tests/Twitter/TwitterManagerTestSupport.h"

namespace hv {
namespace {

// Counts the announcements of the current server that rebuild the menus.
struct MenuRebuilds : ServerAnnounce {
    void notifyServerChange(const Notification&) override { ++count; }
    int count = 0;
};

// The set-up page in a navigation stack, on the run's manager and UI
// delegate as the program attaches them; a current server (on a closed
// port) whose re-announcements count the menu rebuilds.
class TwitterSetupPageTest : public TwitterManagerTest {
protected:
    // The draining and the zeroing come last, so that an announcement made while the server is set
    // up, at once or queued on the run loop, is not counted in a test.
    void SetUp() override {
        TwitterManagerTest::SetUp();
        driver = std::make_unique<ViewDriver>(*window, [this](TimeInterval t) { advance(t); });
        const std::shared_ptr<TwitterManager>& shared = TwitterManager::getInstance();
        shared->setStorageDelegate(storage);
        shared->setUiDelegate(LocalTwitterUIDelegate::getInstance());
        server = HVServer::initWithURLString("http://127.0.0.1:1");
        HVServer::setCurrentServer(server.get());
        rebuildsHeard = HVServer::registerServerNotifier(&rebuilds, HVServer::EventCurrentServerChanged);
        RunLoop::main().drain();
        rebuilds.count = 0;
    }
    // The page is told to disappear while the manager, its storage and the server are still in
    // place, because leaving can store settings and announce the server. The shared manager
    // outlives the test, so it is logged out and loses its delegates here; otherwise the next test
    // would start logged in. The server object goes after the class state is reset, since
    // setCurrentServer was given only a raw pointer to it.
    void TearDown() override {
        if (page) page->viewWillDisappear(false);
        const std::shared_ptr<TwitterManager>& shared = TwitterManager::getInstance();
        if (shared->isLoggedIn()) shared->logOut();
        shared->setStorageDelegate({});
        shared->setUiDelegate({});
        navigation.reset();
        page.reset();
        rebuildsHeard = Registration();
        HVServer::resetClassStateForTesting();
        server.reset();
        driver.reset();
        TwitterManagerTest::TearDown();
    }
    void open() {
        page = std::make_shared<TwitterLoginViewController>("Twitter Setup", Value());
        navigation = showInNavigation(*window, page);
    }
    // The page goes and comes back, as when the user leaves and returns.
    void leave() { page->viewWillDisappear(false); }
    void comeBack() { page->viewWillAppear(false); }
    void tap(const char* label) {
        View* control = driver->findByLabel(label);
        ASSERT_NE(control, nullptr) << label;
        ASSERT_TRUE(driver->tap(*control)) << driver->problem();
    }
    // Drains the run loop first, so that queued announcements reach the counter. The number is a
    // running total since SetUp, which is why the tests compare it with an earlier value.
    int rebuiltMenus() {
        RunLoop::main().drain();
        return rebuilds.count;
    }
    // The message is looked for before the tap, since a tap on OK alone would not tell which alert
    // was open.
    void closeAlert(const char* message) {
        ASSERT_NE(driver->findByText(message), nullptr) << message;
        tap("OK");
    }

    std::unique_ptr<ViewDriver> driver;
    std::shared_ptr<HVServer> server;
    MenuRebuilds rebuilds;
    Registration rebuildsHeard;
    std::shared_ptr<TwitterLoginViewController> page;
    std::shared_ptr<NavigationController> navigation;
};

TEST_F(TwitterSetupPageTest, ThePageExplainsItselfAndShowsTheStateInItsColour) {
    open();
    EXPECT_EQ(LocalTwitterUIDelegate::getInstance()->loginController(), page);
    EXPECT_EQ(page->explanationLabel()->text(),
              "If you want to use Twitter with Hovra you need to authorize Hovra for your Twitter Account");
    EXPECT_EQ(page->loginButton()->titleLabel().text(), "Authorize");
    EXPECT_EQ(page->logoutButton()->titleLabel().text(), "Log Out");
    EXPECT_EQ(page->homeMenuLabel()->text(), "Show in Home Menu");
    EXPECT_EQ(page->homeMenuExplanationLabel()->text(),
              "Enable this to show Twitter on the Home menu level instead of in the My Apps menu.");
    EXPECT_EQ(page->statusLabel()->text(), "Twitter disabled");
    EXPECT_EQ(page->statusLabel()->textColor(), Color::rgb(1, 0, 0));
    EXPECT_FALSE(page->homeMenuSwitch()->isOn());
    // The colour is read from the drawn window as well as from the property, so something painted
    // over the background would show. The point (4, 4) is in the page's coordinates and must be
    // converted, as the image has those of the window.
    auto image = ViewRenderer::renderToImage(*window);
    Point corner = page->view().convertPointTo({4, 4}, window.get());
    expectColorNear(image->pixel(int(corner.x), int(corner.y)), Color::rgb255(243, 247, 252));
    EXPECT_EQ(page->contentView()->backgroundColor(), Color::rgb255(243, 247, 252));

    // Stored only after the page opened, so the page first shows the disabled state. Authorize
    // then finds the stored log-in and needs no PIN; the status has already changed while the
    // alert is still open.
    store(LocalTwitterStorageDelegate::kAccessTokenKey, Value(storedLogIn()));
    tap("Authorize");
    EXPECT_EQ(page->statusLabel()->text(), "Twitter enabled");
    EXPECT_EQ(page->statusLabel()->textColor(), Color::rgb(0, 0.687, 0));
    closeAlert("You logged in during a previous session");
    tap("Log Out");
    EXPECT_EQ(page->statusLabel()->text(), "Twitter disabled");
    // The second log-out finds nobody logged in and answers with an alert.
    tap("Log Out");
    closeAlert("You are already logged out.");
}

TEST_F(TwitterSetupPageTest, AStoredLogInIsRestoredBeforeThePageShowsIt) {
    // With the auto-login flag stored beside the token, opening the page is enough to log in. No
    // alert appears, unlike after a tap on Authorize.
    store(LocalTwitterStorageDelegate::kAccessTokenKey, Value(storedLogIn()));
    store(LocalTwitterStorageDelegate::kAutoLoginKey, Value::boolean(true));
    store(TwitterLoginViewController::kOnHomeKey, Value::boolean(true));
    open();
    EXPECT_TRUE(TwitterManager::getInstance()->isLoggedIn());
    EXPECT_EQ(page->statusLabel()->text(), "Twitter enabled");
    EXPECT_TRUE(page->homeMenuSwitch()->isOn());
    EXPECT_EQ(driver->findByText("You logged in during a previous session"), nullptr);
}

TEST_F(TwitterSetupPageTest, TheMenusAreRebuiltOnlyWhenWhatTheyShowChanged) {
    store(TwitterLoginViewController::kOnHomeKey, Value::boolean(false));
    open();
    // Logging in adds the entries at once; logging out again leaves the
    // state the page appeared with, so leaving rebuilds nothing.
    store(LocalTwitterStorageDelegate::kAccessTokenKey, Value(storedLogIn()));
    tap("Authorize");
    closeAlert("You logged in during a previous session");
    EXPECT_EQ(rebuiltMenus(), 1);
    tap("Log Out");
    EXPECT_EQ(rebuiltMenus(), 1);
    leave();
    EXPECT_EQ(rebuiltMenus(), 1);

    // While disabled the switch moves nothing.
    comeBack();
    // Moves the switch from off to on. The choice is stored although no menu changes, so it holds
    // for the next log-in.
    ASSERT_TRUE(driver->toggleSwitch(*page->homeMenuSwitch()));
    leave();
    EXPECT_EQ(rebuiltMenus(), 1);
    EXPECT_TRUE(stored(TwitterLoginViewController::kOnHomeKey).boolValue());

    // Enabled, moving the switch moves the entry when the page goes.
    store(LocalTwitterStorageDelegate::kAccessTokenKey, Value(storedLogIn()));
    tap("Authorize");
    closeAlert("You logged in during a previous session");
    // Appearing again makes the logged-in state with the switch on the new starting point. The
    // rebuild caused by the log-in is already part of the number taken next, so only the switch
    // can add to it.
    comeBack();
    int before = rebuiltMenus();
    ASSERT_TRUE(driver->toggleSwitch(*page->homeMenuSwitch()));
    // The toggle alone announces nothing; the rebuild waits until the page goes.
    EXPECT_EQ(rebuiltMenus(), before);
    leave();
    EXPECT_EQ(rebuiltMenus(), before + 1);
    EXPECT_FALSE(stored(TwitterLoginViewController::kOnHomeKey).boolValue());
}

// --- The UI delegate without pages, and its progress cover.

TEST_F(TwitterManagerTest, TheUIDelegateLogsWhatFindsNoPage) {
    LocalTwitterUIDelegate delegate;
    struct Case {
        std::function<void()> action;
        const char* line;
    };
    auto record = std::make_shared<LinkDataTwitter>();
    const std::vector<Case> cases = {
        {[&] { delegate.updateLoginState(true); }, "LocalTwitterUIDelegate.updateLoginState: no firstController"},
        {[&] { delegate.updateAutoLoginState(true); },
         "LocalTwitterUIDelegate.updateAutoLoginState: no firstController"},
        {[&] { delegate.showLoginWebView(std::make_shared<ViewController>()); },
         "LocalTwitterUIDelegate.showLoginWebView: no firstController"},
        {[&] { delegate.updateTimeline({record}); }, "LocalTwitterUIDelegate.updateTimeline: no timeline controller"},
        {[&] { delegate.updateTweetLink(record); }, "LocalTwitterUIDelegate.updateTweetLink: no timeline controller"},
        {[&] { delegate.handleMusic(record, nullptr); }, "LocalTwitterUIDelegate.handleMusic: no timeline controller"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps a line logged by an earlier one from satisfying a
        // later one.
        LogCapture log;
        c.action();
        EXPECT_TRUE(log.contains(c.line)) << c.line;
    }
    // No cover was started, and the call must cope with that.
    delegate.stopProgress();
}

TEST_F(TwitterManagerTest, TheProgressCoverCoversTheTimelinesWindowOnceAtATime) {
    LocalTwitterUIDelegate delegate;
    auto timeline = std::make_shared<TimelineViewController>("Twitter");
    auto navigation = showInNavigation(*window, timeline);
    delegate.setTimelineController(timeline);
    const size_t shown = window->subviews().size();
    // Covers are counted as the subviews added since the timeline was shown, so the window's own
    // views do not matter.
    auto covers = [&] { return window->subviews().size() - shown; };
    delegate.startProgress(false);
    delegate.startProgress(false);
    EXPECT_EQ(covers(), 1u);
    LogCapture log;
    // With false the delegate found the timeline's window. With true it finds no page, as only a
    // timeline was set, so it logs that, and the earlier cover is gone too.
    delegate.startProgress(true);
    EXPECT_EQ(covers(), 0u);
    EXPECT_TRUE(log.contains("LocalTwitterUIDelegate.startProgress: no page in a window"));
}

TEST_F(TwitterManagerTest, AWebLinkOpensInTheSharedBrowserPageOnTopOfTheStack) {
    auto navigation = showInNavigation(*window, std::make_shared<ViewController>());
    URL link = *URL::create("http://127.0.0.1:1/article.html");
    manager->showWebView(link, *navigation);
    advance(0.5);
    std::shared_ptr<WebsiteController> shared = WebsiteController::websiteSingleton();
    ASSERT_EQ(navigation->viewControllers().back(), shared);
    EXPECT_EQ(shared->link(), link);
    // The browser page is shared and outlives this test, so it is taken off the stack before the
    // stack goes.
    navigation->popViewControllerAnimated(false);
}

}  // namespace
}  // namespace hv
