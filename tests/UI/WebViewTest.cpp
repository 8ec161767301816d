// The web view headless: the stand-in loads pages from a loopback server,
// asks its delegate about every load (answers held or given later), keeps a
// history, answers the program's scripts and is driven by text.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "Platform/Net/URLError.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ScrollViewDelegate.h"
#include "Platform/UI/ViewTreeDump.h"
#include "Platform/UI/WebView.h"
#include "tests/Net/TestHttpServer.h"
#include "tests/UI/UITestSupport.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

using test::TestHttpReply;
using test::TestHttpRequest;
using test::TestHttpServer;

// The tests read their expected values off this page. The title's &amp; must come out decoded,
// "next" resolves against "/" to "/next", and one icon address is relative, the other absolute.
// The first form posts through an input, the second names no method and submits through a button.
// The script's text must not turn up in the body text.
const char* const kHomePage =
    "<html><head><title>Home &amp; Away</title>"
    "<link rel=\"apple-touch-icon-precomposed\" href=\"/icon.png\">"
    "<link rel=\"apple-touch-icon\" href=\"http://127.0.0.1/big.png\"></head>"
    "<body><h1>Welcome</h1><p>Some tunes</p><a href=\"/song.mp3\">The Song</a> <a href=\"next\">Next page</a>"
    "<form action=\"/find\" method=\"post\"><input type=\"text\" name=\"q\" value=\"Simon &amp; Garfunkel\">"
    "<input type=\"submit\" value=\"Find\"></form>"
    "<form action=\"/look\"><input name=\"w\" value=\"a b\"><button>Look up</button></form>"
    "<script>document.write('not text')</script></body></html>";

// Records what the web view asks and tells; answers each load at once
// unless told to hold the decisions.
class RecordingWebDelegate : public WebViewDelegate {
public:
    // One question put to the delegate, kept as copied strings, so a test can look at it after the
    // request itself has gone.
    struct Asked {
        std::string url;
        WebNavigationType type;
        std::string method;
        std::string body;
    };
    // Every question is recorded before it is answered, so refused and held loads show up in asked
    // as well. With hold set, the shared decision is stored and left open: the test answers it
    // through held, or drops it to refuse.
    void shouldStartLoad(WebView&, const URLRequest& request, WebNavigationType type,
                         const std::shared_ptr<WebPolicyDecision>& decision) override {
        const auto& body = request.HTTPBody();
        asked.push_back({request.url().absoluteString(), type, request.HTTPMethod(), {body.begin(), body.end()}});
        if (hold) {
            held.push_back(decision);
            return;
        }
        // Only the key's presence counts, the mapped bool is not read: an entry set to false
        // refuses too. The key is the URL's path, without host or query.
        refuse.count(request.url().path()) ? decision->ignore() : decision->use();
    }
    void didStartLoad(WebView&) override { events.push_back("start"); }
    // The title is read at the moment of finishing, so the event also shows that the new page's
    // title is in place by then.
    void didFinishLoad(WebView& view) override { events.push_back("finish " + view.title()); }
    void didFailLoad(WebView&, const Error& error) override {
        events.push_back("fail " + error.domain() + " " + std::to_string(error.code()));
    }

    bool hold = false;
    std::map<std::string, bool> refuse;
    std::vector<Asked> asked;
    std::vector<std::shared_ptr<WebPolicyDecision>> held;
    std::vector<std::string> events;
};

class RecordingScrollDelegate : public ScrollViewDelegate {
public:
    void scrollViewWillBeginDragging(ScrollView&) override { notices.push_back("begin"); }
    // Keeps the smallest offset seen. It starts at 0, so it goes negative only when the content is
    // pulled beyond its top edge.
    void scrollViewDidScroll(ScrollView& scroll) override { lowest = std::min(lowest, scroll.contentOffset().y); }
    void scrollViewDidEndDragging(ScrollView& scroll, bool) override {
        // The cast cuts the fraction off toward zero: an offset of -59.6 would be noted as -59.
        notices.push_back("end at " + std::to_string(int(scroll.contentOffset().y)));
    }
    std::vector<std::string> notices;
    double lowest = 0;
};

TestHttpReply webTestPage(const std::string& html) {
    return TestHttpReply::with(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, html);
}

// Answers by the exact request target, query included. Targets without a case of their own get a
// page that has the target as its title and echoes the method and body, so "finish /find" in the
// events tells which request was served.
TestHttpReply webTestReply(const TestHttpRequest& request) {
    const std::string& target = request.target;
    if (target == "/") return webTestPage(kHomePage);
    // Leaves the load in progress until the test stops it.
    if (target == "/slow") return TestHttpReply::never();
    if (target == "/moved") return TestHttpReply::with(302, "Found", {{"Location", "/landed"}}, "");
    if (target == "/loop") return TestHttpReply::with(302, "Found", {{"Location", "/loop"}}, "");
    if (target == "/icons") return webTestPage("<html><head><title></title></head><body>none</body></html>");
    return webTestPage("<html><head><title>" + target + "</title></head><body>" + request.method + " " +
                       request.body + "</body></html>");
}

class WebViewTest : public DrivenUITest {
protected:
    void SetUp() override {
        DrivenUITest::SetUp();
        page = std::make_shared<WebView>(Rect{0, 0, 600, 500});
        page->setDelegate(delegate);
        window->addSubview(page);
    }
    // The page may be gone already, as in a test that lets go of it itself; resetting an empty
    // pointer does nothing.
    void TearDown() override {
        page.reset();
        DrivenUITest::TearDown();
    }
    void load(const std::string& path) {
        page->loadRequest(URLRequest(*URL::create(server.url(path))));
    }
    bool waitFor(const std::function<bool()>& condition) { return RunLoop::main().runUntil(condition, kPatience); }
    // The count runs from the start of the test, since events is not emptied between loads. A load
    // that runs to its end adds two, its start and its finish or failure, so successive loads wait
    // for 2, 4, 6. A refused first request adds none.
    bool waitForEvents(size_t count) {
        return waitFor([&] { return delegate->events.size() >= count; });
    }
    // Turns the callback into a return value by running the loop until the answer is there. The
    // check before the wait pins down that the callback does not run inside evaluateScript.
    // "(none)" means no answer came in time, which keeps it apart from a script that answered with
    // empty text.
    std::string evaluate(const std::string& script) {
        std::optional<std::string> result;
        page->evaluateScript(script, [&](const std::string& text) { result = text; });
        EXPECT_FALSE(result) << "a script's result comes on a later turn";
        waitFor([&] { return result.has_value(); });
        return result.value_or("(none)");
    }
    // Empty while the page has no request, so a test can compare it without checking for null.
    std::string shownPath() const { return page->request() ? page->request()->url().path() : ""; }

    // Members are destroyed in reverse order, so the server outlives the delegate and the
    // fixture's hold on the page.
    TestHttpServer server{webTestReply};
    std::shared_ptr<RecordingWebDelegate> delegate = std::make_shared<RecordingWebDelegate>();
    std::shared_ptr<WebView> page;
};

TEST_F(WebViewTest, LoadsAPageAskingFirstAndShowsItInTheTree) {
    load("/");
    ASSERT_TRUE(waitForEvents(2)) << testing::PrintToString(delegate->events);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "finish Home & Away"}));
    ASSERT_EQ(delegate->asked.size(), 1u);
    EXPECT_EQ(delegate->asked[0].type, WebNavigationType::Other);
    EXPECT_FALSE(page->isLoading());
    // Named by its title, as a screen reader names a page.
    EXPECT_NE(dumpTree(*window).find("WebView \"Home & Away\" (0 0 600 500) address=\"" + server.url("/") +
                                     "\" title=\"Home & Away\""),
              std::string::npos)
        << dumpTree(*window);

    // The server keeps this request open, so the third event is its start and no fourth follows.
    // Meanwhile the tree shows the new address beside the old page's title.
    load("/slow");
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_TRUE(page->isLoading());
    EXPECT_NE(dumpTree(*window).find("/slow\" title=\"Home & Away\" loading"), std::string::npos) << dumpTree(*window);
    // The loop is not turned before the next check, so the failure has to be told from within
    // stopLoading.
    page->stopLoading();
    EXPECT_EQ(delegate->events.back(), std::string("fail ") + URLError::Domain + " -999");
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(shownPath(), "/") << "a stopped load leaves the page it would have replaced";
}

TEST_F(WebViewTest, AHeldDecisionDecidesLaterAndADroppedOneRefuses) {
    delegate->hold = true;
    load("/");
    // The condition is never true, so the loop turns for the whole 0.2 seconds and a fetch made
    // too early would have time to show.
    RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_EQ(server.requestCount(), 0u) << "nothing is fetched before the answer";
    EXPECT_TRUE(delegate->events.empty());
    delegate->held.front()->use();
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(shownPath(), "/");

    load("/other");
    delegate->held.back()->ignore();
    load("/third");
    // Lets go of the decision for "/third" unanswered, which must count as a refusal. The two
    // before it were answered already. Only "/" was fetched, hence one request and still two
    // events.
    delegate->held.clear();
    RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(delegate->events.size(), 2u);
    EXPECT_EQ(shownPath(), "/");
}

TEST_F(WebViewTest, RedirectsAreAskedAsOtherAndALoopEndsInAFailure) {
    load("/moved");
    ASSERT_TRUE(waitForEvents(2));
    // The delegate is asked for "/moved" and again for "/landed", yet the events hold a single
    // start: the redirect belongs to the same load.
    ASSERT_EQ(delegate->asked.size(), 2u);
    EXPECT_EQ(delegate->asked[1].url, server.url("/landed"));
    EXPECT_EQ(delegate->asked[1].type, WebNavigationType::Other);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "finish /landed"}));
    EXPECT_EQ(shownPath(), "/landed");

    // The load has started by the time its redirect is refused, so it ends in a failure event,
    // where a refused first request stays silent.
    delegate->refuse["/landed"] = true;
    load("/moved");
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(delegate->events.back(), "fail WebKitErrorDomain 102");

    // The delegate refuses none of these hops, so the end has to come from the loading itself.
    load("/loop");
    ASSERT_TRUE(waitForEvents(6));
    EXPECT_EQ(delegate->events.back(), std::string("fail ") + URLError::Domain + " -1007");
    EXPECT_FALSE(page->isLoading());
}

TEST_F(WebViewTest, TheDriverClicksLinksAndSubmitsFormsByTheirText) {
    load("/");
    ASSERT_TRUE(waitForEvents(2));
    ASSERT_TRUE(driver->web("Find")) << driver->problem();
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(delegate->asked.back().type, WebNavigationType::FormSubmitted);
    EXPECT_EQ(delegate->asked.back().method, "POST");
    // The value is decoded from the HTML first and then form-encoded: "Simon &amp; Garfunkel"
    // becomes "Simon & Garfunkel", then spaces turn into + and & into %26. The submit input has no
    // name and adds no pair.
    EXPECT_EQ(delegate->asked.back().body, "q=Simon+%26+Garfunkel");
    EXPECT_EQ(delegate->events.back(), "finish /find");

    // The page shown came from a POST, so loading it again is asked as a resubmission and not as a
    // plain reload.
    page->reload();
    ASSERT_TRUE(waitForEvents(6));
    EXPECT_EQ(delegate->asked.back().type, WebNavigationType::FormResubmitted);

    // The second form and the link are on the home page, so each step goes back there first and
    // waits for its two events.
    page->goBack();
    ASSERT_TRUE(waitForEvents(8));
    ASSERT_TRUE(driver->web("Look up")) << driver->problem();
    ASSERT_TRUE(waitForEvents(10));
    EXPECT_EQ(delegate->asked.back().type, WebNavigationType::FormSubmitted);
    // A form without a method is sent as GET: its fields go into the query, and "a b" becomes a+b.
    EXPECT_EQ(delegate->asked.back().url, server.url("/look?w=a+b"));

    page->goBack();
    ASSERT_TRUE(waitForEvents(12));
    ASSERT_TRUE(driver->web("The Song")) << driver->problem();
    // Checked without turning the loop: the click asks the delegate before web returns.
    EXPECT_EQ(delegate->asked.back().type, WebNavigationType::LinkClicked);
    EXPECT_EQ(delegate->asked.back().url, server.url("/song.mp3"));
    EXPECT_FALSE(driver->web("No such link"));
    EXPECT_EQ(driver->problem(), "the page shows no link or button \"No such link\"");
}

TEST_F(WebViewTest, TheHistoryMovesBackAndForward) {
    EXPECT_FALSE(page->canGoBack());
    page->goBack();
    EXPECT_TRUE(delegate->asked.empty()) << "nothing to go back to asks nothing";
    load("/");
    ASSERT_TRUE(waitForEvents(2));
    ASSERT_TRUE(driver->web("Next page"));
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_TRUE(page->canGoBack());
    EXPECT_FALSE(page->canGoForward());

    // Going through the history loads the page anew, so it is asked and adds a start and a finish
    // like any other load.
    page->goBack();
    ASSERT_TRUE(waitForEvents(6));
    EXPECT_EQ(delegate->asked.back().type, WebNavigationType::BackForward);
    EXPECT_EQ(shownPath(), "/");
    EXPECT_TRUE(page->canGoForward());
    page->reload();
    ASSERT_TRUE(waitForEvents(8));
    EXPECT_EQ(delegate->asked.back().type, WebNavigationType::Reload);
    EXPECT_TRUE(page->canGoForward()) << "a reload keeps the way forward";

    page->goForward();
    ASSERT_TRUE(waitForEvents(10));
    EXPECT_EQ(shownPath(), "/next");
    EXPECT_FALSE(page->canGoForward());
}

TEST_F(WebViewTest, ScriptsAreAnsweredFromThePageOnALaterTurn) {
    load("/");
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(evaluate(WebView::kTitleScript), "Home & Away");
    // Runs of text are joined by single spaces. The button's label counts as text; the submit
    // input's value "Find" and the script's contents do not.
    EXPECT_EQ(evaluate(WebView::kBodyTextScript), "Welcome Some tunes The Song Next page Look up");
    EXPECT_EQ(evaluate(WebView::kFormCountScript), "2");
    // The addresses come as written in the page, in its order, one a line; the relative one is not
    // resolved.
    EXPECT_EQ(evaluate(WebView::kTouchIconsScript), "/icon.png\nhttp://127.0.0.1/big.png");
    EXPECT_EQ(evaluate(WebView::kSelectionScript), "");
    EXPECT_EQ(evaluate("alert('x')"), "") << "other scripts are recorded and answer nothing";
    page->addDocumentStartScript("var start = 1;");
    EXPECT_EQ(page->scripts().back(), "var start = 1;");

    // The evaluate helper would wait for the answer, so the script is started directly. The page
    // is then taken out of the window and released while the answer is still pending.
    bool answered = false;
    page->evaluateScript(WebView::kTitleScript, [&](const std::string&) { answered = true; });
    page->removeFromSuperview();
    page.reset();
    RunLoop::main().runUntil([] { return false; }, 0.1);
    EXPECT_FALSE(answered) << "no answer reaches a web view that is gone";
}

TEST_F(WebViewTest, ASelectionOffersTheEditMenusItems) {
    load("/");
    ASSERT_TRUE(waitForEvents(2));
    int searched = 0;
    // The item's action refers to a local counter and the controller is shared by the process, so
    // the items are emptied again before the test ends.
    MenuController::shared().setMenuItems({{"Search", this, [&] { ++searched; }}});
    EXPECT_FALSE(driver->selectWebText("not on the page"));
    ASSERT_TRUE(driver->selectWebText("Some tunes")) << driver->problem();
    // The view's own Copy comes before the program's items.
    EXPECT_EQ(page->selectionMenuTitles(), (std::vector<std::string>{"Copy", "Search"}));
    EXPECT_EQ(evaluate(WebView::kSelectionScript), "Some tunes");
    ASSERT_TRUE(driver->chooseMenuItem("Search")) << driver->problem();
    EXPECT_EQ(searched, 1);
    ASSERT_TRUE(driver->chooseMenuItem("Copy"));
    EXPECT_EQ(Pasteboard::general().string().value_or(""), "Some tunes");
    MenuController::shared().setMenuItems({});
    // The pasteboard's file is the process's: later tests start without it.
    std::remove(FileSystem::joinPath(FileSystem::homeDirectory(), "pasteboard.txt").c_str());
}

TEST_F(WebViewTest, AScriptsWindowOpenIsAskedAsOtherAndOpensNoWindow) {
    load("/");
    ASSERT_TRUE(waitForEvents(2));
    // Refusals are looked up by path, and in a hovra: address that is everything after the scheme,
    // the inner http address included.
    delegate->refuse["http://127.0.0.1/a.mp3"] = true;
    page->openFromScript("hovra:http://127.0.0.1/a.mp3");
    ASSERT_EQ(delegate->asked.size(), 2u);
    EXPECT_EQ(delegate->asked[1].url, "hovra:http://127.0.0.1/a.mp3");
    EXPECT_EQ(delegate->asked[1].type, WebNavigationType::Other);
    EXPECT_EQ(window->subviews().size(), 1u);
    // The navigation is recorded even though the delegate refused it.
    EXPECT_EQ(page->navigations().back(),
              (WebView::Navigation{"hovra:http://127.0.0.1/a.mp3", WebNavigationType::Other}));
    page->evaluateScript("var unanswered = 1;", nullptr);
    RunLoop::main().runUntil([] { return false; }, 0.05);
    EXPECT_EQ(page->scripts().back(), "var unanswered = 1;") << "a script without a callback runs all the same";
}

TEST_F(WebViewTest, APullAtTheTopReachesTheScrollNotices) {
    auto notices = std::make_shared<RecordingScrollDelegate>();
    page->scrollView().setDelegate(notices);
    ASSERT_TRUE(driver->drag(*page, {0, 120})) << driver->problem();
    EXPECT_EQ(notices->notices.front(), "begin");
    // A drag of 120 at half the distance comes to about -60, so the bound of -40 leaves some room.
    EXPECT_LT(notices->lowest, -40) << "the page's top follows the finger, half as far beyond the edge";
    ASSERT_EQ(notices->notices.size(), 2u);
    advance(1.0);
    EXPECT_EQ(page->scrollView().contentOffset().y, 0) << "let go, the page bounces back";

    // Two pulls of 30 add up to 60, taken in full and not halved as a finger's drag is. The last
    // call moves nothing and ends the drag through its true.
    page->engineClient().pulled(30, false);
    page->engineClient().pulled(30, false);
    page->engineClient().pulled(0, true);
    // The second notice is compared with itself, since only the wheel's notices are in question
    // here.
    EXPECT_EQ(notices->notices, (std::vector<std::string>{"begin", notices->notices[1], "begin", "end at -60"}))
        << "a burst of wheel pulls is one drag";
}

TEST_F(WebViewTest, TheNativeViewShowsOnlyWhileNothingIsDrawnAboveIt) {
    EXPECT_TRUE(page->nativeMayShow());
    EXPECT_EQ(page->pageRectInWindow(), (Rect{0, 0, 600, 500}));

    // The cover starts at 550, 450 and the page ends at 600, 500, so they share a corner of 50 x
    // 50.
    auto cover = std::make_shared<View>(Rect{550, 450, 100, 100});
    cover->setBackgroundColor(Color::white(0.5));
    window->addSubview(cover);
    EXPECT_FALSE(page->nativeMayShow()) << "a view over a corner covers it";
    cover->setHidden(true);
    EXPECT_TRUE(page->nativeMayShow());

    page->setTransform(AffineTransform::scale(0.9, 0.9));
    EXPECT_FALSE(page->nativeMayShow()) << "transformed";
    page->setTransform({});
    Animator::animate(0.3, [&] { page->setAlpha(0.5); });
    EXPECT_FALSE(page->nativeMayShow()) << "animating";
    // Outlasts the animation of 0.3 seconds. The alpha stays at 0.5 after it and is put back to 1
    // before the page may show again.
    advance(0.5);
    page->setAlpha(1);
    EXPECT_TRUE(page->nativeMayShow());

    // The inset moves the page's top down by 44, which leaves 500 - 44 = 456 of its height in the
    // window.
    page->scrollView().setContentInset({44, 0, 0, 0});
    page->scrollView().setContentOffset({0, -44});
    EXPECT_EQ(page->pageRectInWindow(), (Rect{0, 44, 600, 456})) << "below what is pulled down";
    // Placed in the scroll view's content: at an offset of -44 its span from -44 to 0 shows at 0
    // to 44 in the window, ending just where the page begins.
    auto urlBar = std::make_shared<View>(Rect{0, -44, 600, 44});
    urlBar->setBackgroundColor(Color::white(0.8));
    page->scrollView().addSubview(urlBar);
    EXPECT_TRUE(page->nativeMayShow()) << "the URL bar above the page covers none of it";
    // Now it shows from 24 to 68 in the window and covers the page's first 24 points.
    urlBar->setFrame({0, -20, 600, 44});
    EXPECT_FALSE(page->nativeMayShow());
}

}  // namespace
}  // namespace hv
