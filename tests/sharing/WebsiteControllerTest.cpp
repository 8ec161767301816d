#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Classes/sharing/BVWebView.h"
#include "Classes/sharing/FBWebsiteView.h"
#include "Classes/sharing/LinkCheckServices.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Storage/Bundle.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "tests/sharing/BrowserTestSupport.h"

namespace hv {
namespace {

const std::vector<std::string> kLinkMenu = {"Play", "Play next", "Add to end", "Save to Favorites"};

class WebsiteControllerTest : public BrowserTest {
protected:
    // A page whose host never answers: its check gives up after 12.0 s,
    // undecided, and the page loads (and keeps loading).
    void loadSilentPage(WebsiteController& page) {
        web.silence("/slow.html");
        page.setLink(URL::create(web.url("/slow.html")));
        advance(11.9);
        EXPECT_TRUE(page.isChecking());
        EXPECT_FALSE(page.website().isLoading());
        advance(0.2);
        EXPECT_TRUE(runUntil([&] { return page.website().isLoading(); }));
    }

    void SetUp() override {
        BrowserTest::SetUp();
        if (HasFatalFailure()) return;
        web.page("/start.html",
                 "<html><head><title>Start</title></head><body>"
                 "<a href=\"/song.mp3\">Song</a> <a href=\"/next.html\">Next</a> "
                 "<a href=\"http://127.0.0.1:1/dead.html\">Dead</a>"
                 "<form action=\"/sent.html\" method=\"post\"><input type=\"submit\" value=\"Send\"></form>"
                 "</body></html>");
        web.page("/next.html", "<html><head><title>Next</title></head><body>next</body></html>");
        web.page("/sent.html", "<html><head><title>Sent</title></head><body>sent</body></html>");
    }
};

// A clicked link is checked first: music opens the link menu over the page
// and is not loaded (the pattern decides: nothing is asked of the host); a
// failed check shows one error banner however often it fails; other links load.
TEST_F(WebsiteControllerTest, ClickedLinksAreDecidedByTheirCheck) {
    auto page = shownPage("/start.html");
    ASSERT_TRUE(driver->web("Song")) << driver->problem();
    EXPECT_TRUE(runUntil([&] { return page->popover() != nullptr; }));
    EXPECT_EQ(popoverMenuRows(*page), kLinkMenu);
    EXPECT_TRUE(web.requestsFor("/song.mp3").empty());
    EXPECT_EQ(shownAddress(*page), web.url("/start.html"));
    page->popover()->dismissPopoverAnimated(false);

    for (int click = 0; click < 2; ++click) {
        ASSERT_TRUE(driver->web("Dead")) << driver->problem();
        EXPECT_TRUE(runUntil([&] { return linkErrorBanners(*page) == 1; }));
        advance(0.1);
    }
    EXPECT_EQ(linkErrorBanners(*page), 1u);
    EXPECT_EQ(shownAddress(*page), web.url("/start.html"));

    ASSERT_TRUE(driver->web("Next")) << driver->problem();
    EXPECT_TRUE(runUntil([&] { return shownAddress(*page) == web.url("/next.html"); }));
    EXPECT_TRUE(settled(*page));
    std::vector<FakeHttpRequest> asked = web.requestsFor("/next.html");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].method, "HEAD");
    EXPECT_EQ(asked[1].method, "GET");
    EXPECT_EQ(page->website().searchBar().text(), web.url("/next.html"));
}

// A clicked SoundCloud desktop page is not loaded: its mobile page is.
TEST_F(WebsiteControllerTest, SoundCloudLinksOpenTheMobileSite) {
    web.page("/cloud.html", "<html><body><a href=\"http://soundcloud.com/artist/track\">Cloud</a></body></html>");
    auto page = shownPage("/cloud.html");
    LogCapture log;
    ASSERT_TRUE(driver->web("Cloud")) << driver->problem();
    EXPECT_TRUE(runUntil([&] { return log.contains("About to check clicked link http://m.soundcloud.com/artist/track"); }));
    EXPECT_FALSE(log.contains("About to check clicked link http://soundcloud.com"));
}

// The link menu of a share page waits while the page is followed to where
// it leads, the loop turning: a page that goes meanwhile shows nothing.
TEST_F(WebsiteControllerTest, APageGoneWhileItsLinkMenuWaitsIsLeftAlone) {
    const std::string share = "/soundcloud.com/artist/late";
    web.silence(share);
    web.page("/cloud.html", "<html><body><a href=\"" + share + "\">Late</a></body></html>");
    auto page = shownPage("/cloud.html");
    std::weak_ptr<WebsiteController> gone = page;
    FakeProbeAnswer stream;
    stream.contentType = "audio/mpeg";
    const size_t before = web.requestCount();
    std::thread host([&] {
        if (!web.waitForRequests(before + 1) || web.answerHeld(share, stream) != 1) return;
        if (!web.waitForRequests(before + 2)) return;
        RunLoop::main().post([&] {
            tabs().setViewControllers({});
            navigations.clear();
            page.reset();
        });
        for (int waited = 0; waited < 3000 && !gone.expired(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        web.answerHeld(share, stream);
    });
    ASSERT_TRUE(driver->web("Late")) << driver->problem();
    EXPECT_TRUE(runUntil([&] { return gone.expired(); }));
    host.join();
    EXPECT_EQ(web.requestsFor(share).size(), 2u);
}

// Form posts, reloads and moves in the history load without a check. The
// control's arrows, tapped, go back and forward; where the history ends
// they do nothing.
TEST_F(WebsiteControllerTest, FormsReloadsAndHistoryLoadUnchecked) {
    auto page = shownPage("/start.html");
    web.clearRecords();
    ASSERT_TRUE(driver->web("Send")) << driver->problem();
    EXPECT_TRUE(runUntil([&] { return page->website().title() == "Sent"; }));
    EXPECT_TRUE(settled(*page));
    page->refresh();
    EXPECT_TRUE(settled(*page));
    auto tapArrow = [&](const char* label) {
        ASSERT_TRUE(driver->chooseSegment(*page->browserControl(), label)) << driver->problem();
        EXPECT_TRUE(settled(*page));
    };
    tapArrow("Next");
    EXPECT_EQ(page->website().title(), "Sent");
    tapArrow("Previous");
    EXPECT_EQ(page->website().title(), "Start");
    EXPECT_EQ(page->website().searchBar().text(), web.url("/start.html"));
    tapArrow("Previous");
    EXPECT_EQ(page->website().title(), "Start");
    tapArrow("Next");
    EXPECT_EQ(page->website().title(), "Sent");
    for (const FakeHttpRequest& request : web.requests()) EXPECT_NE(request.method, "HEAD") << request.path;
}

// The page's audio asks to open "hovra:" + its address: the script that
// makes it so is run at every start and end of a load.
TEST_F(WebsiteControllerTest, PageAudioBecomesTheLinkMenu) {
    auto page = shownPage("/start.html");
    const auto& scripts = page->website().scripts();
    EXPECT_EQ(std::count(scripts.begin(), scripts.end(), WebsiteController::audioScript()), 2);
    page->website().openFromScript("hovra:" + web.url("/stream"));
    EXPECT_TRUE(runUntil([&] { return page->popover() != nullptr; }));
    EXPECT_EQ(popoverMenuRows(*page), kLinkMenu);
    EXPECT_TRUE(web.requestsFor("/stream").empty());
}

TEST_F(WebsiteControllerTest, TheShownAddressIsNotLoadedAgainUnlessItsLoadWasCutOff) {
    auto page = shownPage("/start.html");
    size_t before = web.requestsFor("/start.html").size();
    page->setLink(URL::create(web.url("/start.html")));
    advance(0.5);
    EXPECT_EQ(web.requestsFor("/start.html").size(), before);
    EXPECT_TRUE(page->noReload());

    loadSilentPage(*page);
    page->interruptLoading();
    EXPECT_TRUE(page->unfinishedLoad());
    EXPECT_FALSE(page->noReload());
    size_t asked = web.requestsFor("/slow.html").size();
    page->setLink(URL::create(web.url("/slow.html")));
    EXPECT_TRUE(web.waitForRequests(web.requestCount() + 1));
    EXPECT_GT(web.requestsFor("/slow.html").size(), asked);
}

// Starting a load in one page stops the load running in another.
TEST_F(WebsiteControllerTest, OnePageLoadsAtATime) {
    auto first = std::make_shared<WebsiteController>();
    showInTab(first);
    loadSilentPage(*first);
    EXPECT_TRUE(SharedApplication::shared().isNetworkActivityIndicatorVisible());
    auto second = shownPage("/next.html");
    EXPECT_FALSE(first->website().isLoading());
    EXPECT_TRUE(first->unfinishedLoad());
    EXPECT_FALSE(first->noReload());
    EXPECT_EQ(first->progressCounter(), 0);
    EXPECT_FALSE(SharedApplication::shared().isNetworkActivityIndicatorVisible());
}

// The shared page shows, in each tab, the page last opened there.
TEST_F(WebsiteControllerTest, TheSharedPageShowsEachTabsLastPage) {
    auto shared = WebsiteController::websiteSingleton();
    auto tabA = showInTab(shared);
    shared->setLink(URL::create(web.url("/start.html")));
    EXPECT_TRUE(settled(*shared));
    auto tabB = showInTab(std::make_shared<ViewController>());
    shared->setLink(URL::create(web.url("/next.html")));
    EXPECT_TRUE(settled(*shared));

    tabs().setSelectedViewController(tabA);
    shared->viewWillAppear(false);
    EXPECT_TRUE(runUntil([&] { return shownAddress(*shared) == web.url("/start.html"); }));
    EXPECT_TRUE(settled(*shared));
    tabs().setSelectedViewController(tabB);
    shared->viewWillAppear(false);
    EXPECT_TRUE(runUntil([&] { return shownAddress(*shared) == web.url("/next.html"); }));
}

// However many tabs the shared page has shown in, each keeps its own page.
TEST_F(WebsiteControllerTest, EveryTabKeepsItsPageHoweverManyThereAre) {
    auto shared = WebsiteController::websiteSingleton();
    std::vector<std::shared_ptr<NavigationController>> tabsShown;
    for (int tab = 0; tab < 7; ++tab) {
        std::string path = "/tab" + std::to_string(tab) + ".html";
        web.page(path, "<html><body>tab</body></html>");
        tabsShown.push_back(showInTab(tab == 0 ? shared : std::make_shared<ViewController>()));
        shared->setLink(URL::create(web.url(path)));
        EXPECT_TRUE(settled(*shared)) << path;
    }
    for (int tab = 0; tab < 7; ++tab) {
        tabs().setSelectedViewController(tabsShown[tab]);
        shared->viewWillAppear(false);
        EXPECT_TRUE(runUntil([&] { return shownAddress(*shared) == web.url("/tab" + std::to_string(tab) + ".html"); }))
            << "tab " << tab;
        EXPECT_TRUE(settled(*shared));
    }
}

// A tab whose root controller went cannot hand its page to a new tab's.
TEST_F(WebsiteControllerTest, AGoneTabsPageIsNotANewTabsPage) {
    auto shared = WebsiteController::websiteSingleton();
    std::weak_ptr<ViewController> gone = showInTab(shared);
    shared->setLink(URL::create(web.url("/next.html")));
    EXPECT_TRUE(settled(*shared));
    tabs().setViewControllers({});
    navigations.clear();
    ASSERT_TRUE(gone.expired());
    showInTab(shared);
    shared->setLink(URL::create(web.url("/start.html")), false);
    EXPECT_TRUE(settled(*shared));
    shared->refresh();
    EXPECT_TRUE(settled(*shared));
    shared->viewWillAppear(false);
    advance(0.5);
    EXPECT_TRUE(settled(*shared));
    EXPECT_EQ(shownAddress(*shared), web.url("/start.html"));
}

// The help screen gives its page the address before it pushes it. The
// program's own pages load, and their links to each other; a file beyond
// them is refused, and the banner says so once the page shows.
TEST_F(WebsiteControllerTest, TheProgramsOwnHelpPagesLoadAndOtherFilesAreRefusedAloud) {
    auto help = showInTab(std::make_shared<ViewController>());
    auto page = std::dynamic_pointer_cast<WebsiteController>(
        SharingScreens::helpPage("file://" + Bundle::resourcePath("help/index.html"), nullptr));
    ASSERT_TRUE(page);
    help->pushViewController(page, false);
    EXPECT_TRUE(runUntil([&] { return page->website().title() == "Hovra Help"; }));
    EXPECT_TRUE(settled(*page));
    EXPECT_TRUE(driver->web("Setup and configuration")) << driver->problem();
    EXPECT_TRUE(runUntil([&] { return page->website().title() == "Setup and Configuration"; }));
    EXPECT_EQ(shownAddress(*page), "file://" + Bundle::resourcePath("help/setup.html"));
    EXPECT_EQ(linkErrorBanners(*page), 0u);
    help->popViewControllerAnimated(false);

    const std::string elsewhere = "file://" + Bundle::resourcePath("help") + "/../../CMakeLists.txt";
    auto refused = std::dynamic_pointer_cast<WebsiteController>(SharingScreens::helpPage(elsewhere, nullptr));
    help->pushViewController(refused, false);
    EXPECT_TRUE(runUntil([&] { return linkErrorBanners(*refused) == 1; }));
    EXPECT_EQ(shownAddress(*refused), "");
}

TEST_F(WebsiteControllerTest, TypedAddressesGetTheirScheme) {
    auto page = shownPage("/start.html");
    std::string hostAndPath = web.url("/next.html").substr(std::string("http://").size());
    for (const std::string& typed : {hostAndPath, "//" + hostAndPath}) {
        page->handleNewURL(typed);
        EXPECT_TRUE(runUntil([&] { return shownAddress(*page) == web.url("/next.html"); })) << typed;
        page->setLink(URL::create(web.url("/start.html")));
        EXPECT_TRUE(settled(*page));
    }
}

// "BVWebView" made by name is always the shared page, its address set on
// the next turn; "FBWebsiteView" shows the mobile site's root.
TEST_F(WebsiteControllerTest, PagesMadeByClassName) {
    auto shared = WebsiteController::websiteSingleton();
    auto made = ViewControllerRegistry::makeWithRootTitle("BVWebView", "Lyrics", Value(web.url("/next.html")));
    EXPECT_EQ(made, shared);
    EXPECT_EQ(ViewControllerRegistry::makeWithRootTitle("BVWebView", "Apps", Value()), shared);
    showInTab(made);
    EXPECT_TRUE(runUntil([&] { return shownAddress(*shared) == web.url("/next.html"); }));

    Registration facebook = ServiceAddresses::setAddress(ServiceRole::Facebook, web.baseAddress());
    auto fb = ViewControllerRegistry::makeWithRootTitle("FBWebsiteView", "Facebook", Value());
    ASSERT_NE(fb, nullptr);
    showInTab(fb);
    auto* fbPage = dynamic_cast<WebsiteController*>(fb.get());
    EXPECT_TRUE(runUntil([&] { return shownAddress(*fbPage) == web.url("/"); }));
    EXPECT_TRUE(settled(*fbPage));
    fbPage->setLink(URL::create(web.url("/next.html")));
    EXPECT_TRUE(settled(*fbPage));
    fb->viewWillAppear(false);
    advance(0.5);
    EXPECT_EQ(shownAddress(*fbPage), web.url("/next.html"));
    ASSERT_NE(fb->navigationItem().rightBarButtonItem(), nullptr);
    int posts = 0;
    Registration composer = FBWebsiteView::setPostComposer([&](FBWebsiteView&) { ++posts; });
    dynamic_cast<FBWebsiteView&>(*fb).createNewPost();
    EXPECT_EQ(posts, 1);
}

}  // namespace
}  // namespace hv
