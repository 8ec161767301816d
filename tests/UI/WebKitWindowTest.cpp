// The web view in a window on a real X server (Xvfb, started by the test):
// WebKit draws a loopback page over the window's drawing, a person's click
// on a link reaches the delegate as "link clicked", and a view over the
// page hides the native view behind its snapshot. WebKit is a module that
// loads with the first web view; without it, pages fail to load.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "Platform/Foundation/LoadableModule.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ScrollViewDelegate.h"
#include "Platform/UI/GtkWindowHost.h"
#include "Platform/UI/WebView.h"
#include "Platform/UI/Window.h"
#include "XvfbWindow.h"
#include "tests/support/MappedLibraries.h"
#include "tests/Net/TestHttpServer.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

using test::TestHttpReply;
using test::TestHttpRequest;
using test::TestHttpServer;

// A green page with a white block link in its top-left corner.
const char* const kWebKitTestPage =
    "<html><head><title>Green</title></head><body style=\"margin:0;background:#14a05a\">"
    "<a id=\"song\" href=\"/song.mp3\" style=\"display:block;width:200px;height:100px;background:#ffffff\">song</a>"
    "</body></html>";
// A refusal form, as a service's authorisation page has: its fields and
// the button that sent it go in the POST body.
const char* const kWebKitFormPage =
    "<html><body><form method=\"post\" action=\"/answer\"><input type=\"hidden\" name=\"token\" value=\"a b\">"
    "<input type=\"submit\" name=\"cancel\" value=\"Deny\"></form></body></html>";
constexpr long kPageGreen = 0x14a05a;
constexpr long kLinkWhite = 0xffffff;

class WebKitClicks : public WebViewDelegate {
public:
    void shouldStartLoad(WebView&, const URLRequest& request, WebNavigationType type,
                         const std::shared_ptr<WebPolicyDecision>& decision) override {
        asked.push_back(std::string(webNavigationTypeName(type)) + " " + request.url().path());
        bodies.emplace_back(request.HTTPBody().begin(), request.HTTPBody().end());
        // The music link is the program's, not the page's.
        request.url().path().ends_with(".mp3") ? decision->ignore() : decision->use();
    }
    void didFinishLoad(WebView&) override { ++finished; }
    void didFailLoad(WebView&, const Error& error) override {
        failures.push_back(error.domain() + " " + std::to_string(error.code()));
        reasons.push_back(error.userInfo().objectForKey(Error::kLocalizedFailureReasonKey).string());
    }
    std::vector<std::string> asked;
    std::vector<std::string> bodies;  // of each request asked
    std::vector<std::string> failures;
    std::vector<std::string> reasons;  // of each failure
    int finished = 0;
};

// A shown window without web views yet. Its cases come first in the file,
// so that the module is not loaded yet when the whole program runs in one
// process.
class WebKitModuleTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(desktop.show(*window)); }
    void TearDown() override { desktop.close(); }
    std::shared_ptr<WebView> addPage() {
        auto page = std::make_shared<WebView>(Rect{100, 100, 600, 400});
        page->setDelegate(clicks);
        window->addSubview(page);
        return page;
    }
    bool runUntil(const std::function<bool()>& condition) { return RunLoop::main().runUntil(condition, kPatience); }

    XvfbWindow desktop;
    TestHttpServer server{[](const TestHttpRequest&) {
        return TestHttpReply::with(200, "OK", {{"Content-Type", "text/html"}}, kWebKitTestPage);
    }};
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<WebKitClicks> clicks = std::make_shared<WebKitClicks>();
};

TEST_F(WebKitModuleTest, WebKitLoadsWithTheFirstWebViewAndNotWithTheWindow) {
    if (ranAloneWhereLoadedBefore("libwebkit2gtk")) return;
    EXPECT_FALSE(mapsLibrary("libwebkit2gtk")) << "a window alone";
    auto page = addPage();
    EXPECT_TRUE(page->isNative());
    EXPECT_TRUE(mapsLibrary("hovra-webkit.so"));
    EXPECT_TRUE(mapsLibrary("libwebkit2gtk"));
    page->loadRequest(URLRequest(*URL::create(server.url("/"))));
    ASSERT_TRUE(runUntil([&] { return clicks->finished > 0; })) << testing::PrintToString(clicks->failures);
    EXPECT_TRUE(runUntil([&] { return page->title() == "Green"; }));
}

// The module missing, each page fails as one that cannot load, saying why;
// the program goes on and says it once.
TEST_F(WebKitModuleTest, WithoutTheModuleEachPageFailsToLoadSayingWhyAndTheLogSaysItOnce) {
    char folder[] = "/tmp/hovra-no-modules-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv(LoadableModule::kDirectoryVariable, folder, 1);
    LogCapture log;
    for (int page = 1; page <= 2; ++page) {
        auto shown = addPage();
        EXPECT_FALSE(shown->isNative());
        shown->loadRequest(URLRequest(*URL::create(server.url("/"))));
        ASSERT_TRUE(runUntil([&] { return int(clicks->failures.size()) == page; }));
        EXPECT_EQ(clicks->failures.back(), "NSURLErrorDomain -1");
        EXPECT_NE(clicks->reasons.back().find("hovra-webkit.so"), std::string::npos) << clicks->reasons.back();
        EXPECT_EQ(shown->title(), "");
    }
    EXPECT_EQ(clicks->finished, 0);
    EXPECT_EQ(log.count("The module webkit could not be loaded"), 1u);
    unsetenv(LoadableModule::kDirectoryVariable);
    std::filesystem::remove(folder);
}

class WebKitWindowTest : public testing::Test {
protected:
    void SetUp() override {
        window->setBackgroundColor(Color::rgb(0.2, 0.2, 0.8));
        ASSERT_TRUE(desktop.show(*window));
        page = std::make_shared<WebView>(Rect{100, 100, 600, 400});
        page->setDelegate(clicks);
        window->addSubview(page);
        ASSERT_TRUE(page->isNative());
        ASSERT_TRUE(runUntil([&] { return window->dirtyRegion().isEmpty(); }));
    }
    void TearDown() override {
        page.reset();
        desktop.close();
    }
    bool runUntil(const std::function<bool()>& condition) { return RunLoop::main().runUntil(condition, kPatience); }
    // Waits until the X server shows the colour at the window's point.
    bool showsAt(int px, int py, long colour) {
        return runUntil([&] { return desktop.pixelAt(px, py) == colour; });
    }
    void loadTestPage() {
        page->loadRequest(URLRequest(*URL::create(server.url("/"))));
        ASSERT_TRUE(runUntil([&] { return clicks->finished > 0; })) << testing::PrintToString(clicks->failures);
    }

    XvfbWindow desktop;
    TestHttpServer server{[](const TestHttpRequest& request) {
        return TestHttpReply::with(200, "OK", {{"Content-Type", "text/html"}},
                                   request.target == "/form" ? kWebKitFormPage : kWebKitTestPage);
    }};
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<WebKitClicks> clicks = std::make_shared<WebKitClicks>();
    std::shared_ptr<WebView> page;
};

TEST_F(WebKitWindowTest, ALoopbackPageShowsAtTheViewsRectangleAndAClickedLinkIsAskedAsLinkClicked) {
    loadTestPage();
    EXPECT_TRUE(runUntil([&] { return page->title() == "Green"; }));
    EXPECT_TRUE(showsAt(400, 400, kPageGreen)) << std::hex << desktop.pixelAt(400, 400);
    EXPECT_TRUE(showsAt(150, 150, kLinkWhite));
    EXPECT_EQ(desktop.pixelAt(50, 50), 0x3333cc) << "outside the view the window's own drawing";

    desktop.clickAt(150, 150);
    ASSERT_TRUE(runUntil([&] { return clicks->asked.size() >= 2; }));
    EXPECT_EQ(clicks->asked, (std::vector<std::string>{"other /", "link clicked /song.mp3"}));
    EXPECT_EQ(page->request()->url().path(), "/") << "the refused link leaves the page";
}

TEST_F(WebKitWindowTest, ASubmittedFormIsAskedWithItsBodyAndTheButtonThatSentIt) {
    page->loadRequest(URLRequest(*URL::create(server.url("/form"))));
    ASSERT_TRUE(runUntil([&] { return clicks->finished > 0; })) << testing::PrintToString(clicks->failures);
    page->activateElement("Deny");
    ASSERT_TRUE(runUntil([&] { return clicks->asked.size() >= 2; }));
    EXPECT_EQ(clicks->asked.back(), "form submitted /answer");
    EXPECT_EQ(clicks->bodies.back(), "token=a+b&cancel=Deny");
    ASSERT_TRUE(runUntil([&] { return clicks->finished > 1; }));
    EXPECT_EQ(page->request()->HTTPMethod(), "POST");
}

TEST_F(WebKitWindowTest, AViewOverThePageShowsThePagesSnapshotAroundIt) {
    loadTestPage();
    ASSERT_TRUE(showsAt(400, 400, kPageGreen));
    auto cover = std::make_shared<View>(Rect{500, 300, 100, 100});
    cover->setBackgroundColor(Color::rgb(1, 0, 0));
    window->addSubview(cover);
    EXPECT_TRUE(showsAt(550, 350, 0xff0000)) << "the view is drawn over the page";
    EXPECT_TRUE(showsAt(400, 400, kPageGreen)) << "the page around it is its snapshot";
    cover->removeFromSuperview();
    EXPECT_TRUE(showsAt(550, 350, kPageGreen)) << "uncovered, the page shows again";
}

TEST_F(WebKitWindowTest, AScriptsWindowOpenIsAskedAsOtherAndOpensNoSecondWindow) {
    loadTestPage();
    auto toplevelCount = [] {
        GList* toplevels = gtk_window_list_toplevels();
        unsigned count = g_list_length(toplevels);
        g_list_free(toplevels);
        return count;
    };
    unsigned before = toplevelCount();
    page->evaluateScript("window.open('hovra:' + location.origin + '/a.mp3'); 'asked'", nullptr);
    ASSERT_TRUE(runUntil([&] { return clicks->asked.size() >= 2; }));
    EXPECT_EQ(clicks->asked.back(), "other ");
    RunLoop::main().runUntil([] { return false; }, 0.3);
    EXPECT_EQ(toplevelCount(), before);
}

TEST_F(WebKitWindowTest, ScriptsAnswerOnTheMainLoopAndOtherHostsAreRefused) {
    loadTestPage();
    std::optional<std::string> title;
    page->evaluateScript(WebView::kTitleScript, [&](const std::string& text) { title = text; });
    ASSERT_TRUE(runUntil([&] { return title.has_value(); }));
    EXPECT_EQ(*title, "Green");

    page->loadRequest(URLRequest(*URL::create("http://hovra.example/")));
    ASSERT_TRUE(runUntil([&] { return !clicks->failures.empty(); }));
    EXPECT_EQ(clicks->finished, 1) << "nothing but loopback is reached";
    EXPECT_TRUE(std::filesystem::is_directory(FileSystem::joinPath(FileSystem::homeDirectory(), "WebKit")))
        << "the pages' data lives under HOVRA_HOME";
}

// The wheel turned up at the page's top pulls it down as a finger would:
// the scroll view hears one drag for the burst.
TEST_F(WebKitWindowTest, TheWheelAtThePagesTopIsOneDragOfTheScrollView) {
    struct Notices : ScrollViewDelegate {
        void scrollViewWillBeginDragging(ScrollView&) override { heard.push_back("begin"); }
        void scrollViewDidScroll(ScrollView& scroll) override { lowest = std::min(lowest, scroll.contentOffset().y); }
        void scrollViewDidEndDragging(ScrollView&, bool) override { heard.push_back("end"); }
        std::vector<std::string> heard;
        double lowest = 0;
    };
    auto notices = std::make_shared<Notices>();
    page->scrollView().setDelegate(notices);
    loadTestPage();
    ASSERT_TRUE(showsAt(400, 400, kPageGreen));
    desktop.x().wheelAt(desktop.host().xWindowId(), 400, 400, -3);
    ASSERT_TRUE(runUntil([&] { return notices->heard.size() >= 2; })) << testing::PrintToString(notices->heard);
    EXPECT_EQ(notices->heard, (std::vector<std::string>{"begin", "end"}));
    EXPECT_LT(notices->lowest, 0);
}

// The window made smaller: the page keeps its place in the screen drawn
// smaller, and its zoom follows, so it shows as before, only smaller. The
// page asks the window for no room: a window manager may make it as small
// as without a page.
TEST_F(WebKitWindowTest, InASmallerWindowThePageKeepsItsPlaceAndShowsAsBeforeOnlySmaller) {
    loadTestPage();
    ASSERT_TRUE(showsAt(400, 400, kPageGreen));
    EXPECT_EQ(desktop.x().minimumSize(desktop.host().xWindowId()), (std::array<int, 2>{320, 240}));
    desktop.x().resizeWindow(desktop.host().xWindowId(), 512, 384);
    ASSERT_TRUE(runUntil([&] { return desktop.host().fit().factor() == 0.5; }));
    // The page at (50, 50, 300, 200), its link the first 100 x 50 of it.
    EXPECT_TRUE(showsAt(75, 60, kLinkWhite)) << std::hex << desktop.pixelAt(75, 60);
    EXPECT_TRUE(showsAt(200, 200, kPageGreen)) << std::hex << desktop.pixelAt(200, 200);
    EXPECT_TRUE(showsAt(175, 60, kPageGreen)) << "beyond the link, zoomed with the screen";
    EXPECT_TRUE(showsAt(20, 20, 0x3333cc)) << "the window's own drawing";
    EXPECT_TRUE(showsAt(370, 200, 0x3333cc)) << "right of the page";
}

}  // namespace
}  // namespace hv
