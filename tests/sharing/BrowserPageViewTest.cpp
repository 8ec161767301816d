#include <gtest/gtest.h>

#include "Classes/sharing/HVBookmarkSelector.h"
#include "Classes/browse/BVMenuPad.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/ScrollView.h"
#include "tests/sharing/BrowserTestSupport.h"

namespace hv {
namespace {

class BrowserPageViewTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        if (HasFatalFailure()) return;
        web.page("/start.html",
                 "<html><head><title>Start</title>"
                 "<link rel=\"apple-touch-icon\" href=\"/icons/start.png\"></head>"
                 "<body><p>Sine Studies by Anna</p><a href=\"/next.html\">Next</a></body></html>");
        web.page("/next.html", "<html><head><title></title></head><body>next</body></html>");
    }
    double topInset(WebsiteController& page) { return page.website().scrollView().contentInset().top; }
    // The record the page offers to the bookmarks.
    Value bookmarkOf(WebsiteController& page) {
        Value found;
        bool answered = false;
        page.bookmarkForCurrentSite([&](const Value& bookmark) {
            found = bookmark;
            answered = true;
        });
        EXPECT_TRUE(runUntil([&] { return answered; }));
        return found;
    }
};

// A short pull leaves the URL bar in view; a long one reloads under
// "Loading..." and the header goes back 2.0 s later, whatever the load does.
TEST_F(BrowserPageViewTest, PullingThePageShowsTheBarOrReloads) {
    auto page = shownPage("/start.html");
    HVWebView& view = page->website();
    ASSERT_TRUE(driver->drag(view, {0, 30})) << driver->problem();
    advance(0.5);
    EXPECT_EQ(topInset(*page), HVWebView::kBarHeight);
    EXPECT_FALSE(view.isRefreshing());

    size_t loads = web.requestsFor("/start.html").size();
    ASSERT_TRUE(driver->drag(view, {0, 100 + HVWebView::kBarHeight})) << driver->problem();
    EXPECT_TRUE(view.isRefreshing());
    EXPECT_EQ(view.refreshLabel().text(), "Loading...");
    EXPECT_EQ(topInset(*page), HVWebView::kHeaderHeight);
    EXPECT_TRUE(runUntil([&] { return web.requestsFor("/start.html").size() > loads; }));
    advance(1.8);
    EXPECT_TRUE(view.isRefreshing());
    advance(0.3);
    EXPECT_FALSE(view.isRefreshing());
    advance(0.5);
    EXPECT_EQ(topInset(*page), 0);
    EXPECT_EQ(view.refreshLabel().text(), "Pull down to refresh...");
}

// Segment 0 goes back, the last forward, neither where the page cannot;
// the two segments share 70 points of the bar.
TEST_F(BrowserPageViewTest, TheControlMovesInTheHistoryOnlyWhereItCan) {
    auto page = shownPage("/start.html");
    SegmentedControl& control = *page->browserControl();
    ASSERT_EQ(control.numberOfSegments(), 2);
    EXPECT_EQ(control.frame().width(), 70);
    EXPECT_EQ(control.frame().height(), 30);
    auto choose = [&](int segment) {
        control.setSelectedSegmentIndex(segment);
        control.sendActionsForControlEvents(ValueChanged);
        advance(0.1);
        EXPECT_TRUE(settled(*page));
    };
    choose(0);
    choose(1);
    EXPECT_EQ(shownAddress(*page), web.url("/start.html"));
    ASSERT_TRUE(driver->web("Next")) << driver->problem();
    EXPECT_TRUE(settled(*page));
    choose(0);
    EXPECT_EQ(shownAddress(*page), web.url("/start.html"));
    choose(1);
    EXPECT_EQ(shownAddress(*page), web.url("/next.html"));
}

// The page's icon links and title; a page without either proposes the
// standard icon names at its site's root and is named by its host.
TEST_F(BrowserPageViewTest, ABookmarkRecordCarriesThePagesIconsAndTitle) {
    auto page = std::make_shared<WebsiteController>();
    showInTab(page);
    EXPECT_EQ(bookmarkOf(*page), Value());
    page->setLink(URL::create(web.url("/start.html")));
    EXPECT_TRUE(settled(*page));
    EXPECT_EQ(bookmarkOf(*page), Value::dictionary({{"title", "Start"},
                                                    {"url", web.url("/start.html")},
                                                    {"allIcons", Value::array({Value(web.url("/icons/start.png"))})},
                                                    {"iconUrl", web.url("/icons/start.png")}}));
    page->setLink(URL::create(web.url("/next.html")));
    EXPECT_TRUE(settled(*page));
    Value bookmark = bookmarkOf(*page);
    EXPECT_EQ(bookmark["title"], Value("127.0.0.1"));
    EXPECT_EQ(bookmark["allIcons"].count(), 4u);
    EXPECT_FALSE(bookmark["iconUrl"]);
}

// The bookmark button opens the picker over the page; a chosen bookmark
// shows half a second later.
TEST_F(BrowserPageViewTest, AChosenBookmarkLoadsHalfASecondLater) {
    auto page = shownPage("/start.html");
    page->searchBarBookmarkButtonClicked(page->website().searchBar());
    EXPECT_TRUE(runUntil([&] { return page->popover() != nullptr; }));
    auto* wrapper = dynamic_cast<NavigationController*>(page->popover()->contentViewController().get());
    ASSERT_NE(wrapper, nullptr);
    auto* selector = dynamic_cast<HVBookmarkSelector*>(wrapper->topViewController());
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->newBookmark()["title"], Value("Start"));
    page->bookmarkSelectorBookmarkSelected(*selector, web.url("/next.html").substr(7));
    advance(0.45);
    EXPECT_EQ(shownAddress(*page), web.url("/start.html"));
    advance(0.1);
    EXPECT_TRUE(runUntil([&] { return shownAddress(*page) == web.url("/next.html"); }));
}

// The URL bar's Cancel puts the shown address back.
TEST_F(BrowserPageViewTest, CancellingTheURLBarRestoresTheAddress) {
    auto page = shownPage("/start.html");
    SearchBar& bar = page->website().searchBar();
    EXPECT_TRUE(page->searchBarShouldBeginEditing(bar));
    EXPECT_TRUE(bar.showsCancelButton());
    bar.setText("typed");
    page->searchBarCancelButtonClicked(bar);
    EXPECT_EQ(bar.text(), web.url("/start.html"));
}

// Escape in the URL bar leaves the page where it is: the bar shows its
// address again and its Cancel button goes; Go loads what was typed.
TEST_F(BrowserPageViewTest, EscapeInTheURLBarStaysOnThePageAndGoLoadsTheTypedAddress) {
    auto page = shownPage("/start.html");
    SearchBar& bar = page->website().searchBar();
    ASSERT_TRUE(bar.becomeFirstResponder());
    EXPECT_TRUE(bar.showsCancelButton());
    bar.setText(web.url("/next.html"));
    window->typeEscape();
    EXPECT_FALSE(bar.isEditing());
    EXPECT_FALSE(bar.showsCancelButton());
    EXPECT_EQ(bar.text(), web.url("/start.html"));
    EXPECT_TRUE(settled(*page));
    EXPECT_EQ(shownAddress(*page), web.url("/start.html"));

    ASSERT_TRUE(bar.becomeFirstResponder());
    bar.setText(web.url("/next.html"));
    window->typeText("\n");
    EXPECT_FALSE(bar.showsCancelButton());
    EXPECT_TRUE(runUntil([&] { return shownAddress(*page) == web.url("/next.html"); }));
}

// The selection menu searches the server for the selection.
TEST_F(BrowserPageViewTest, SearchingTheSelectionPushesTheGlobalSearch) {
    auto page = shownPage("/start.html");
    page->viewDidAppear(false);
    ASSERT_TRUE(driver->selectWebText("Sine Studies")) << driver->problem();
    ASSERT_TRUE(driver->chooseMenuItem("Search")) << driver->problem();
    EXPECT_TRUE(runUntil([&] { return dynamic_cast<BVMenuPad*>(top()) != nullptr; }));
    auto* search = dynamic_cast<BVMenuPad*>(top());
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->sortOrder(), 0x200000);
    EXPECT_EQ(search->cmd(), Value::dictionary({{"cmd", words({"globalsearch", "items"})},
                                               {"params", item({{"menu", "globalsearch"}, {"search", "Sine Studies"}})}}));
}

// The current track's listening text goes into the page's focused field as
// one string literal.
TEST_F(BrowserPageViewTest, PasteCurrentTrackAppendsTheListeningText) {
    auto page = shownPage("/start.html");
    page->executePasteTrackCommand();
    const std::string& script = page->website().scripts().back();
    EXPECT_EQ(script.rfind("sel = document.activeElement.value += \"", 0), 0u) << script;
    EXPECT_EQ(script.find('\n'), std::string::npos) << script;
}

}  // namespace
}  // namespace hv
