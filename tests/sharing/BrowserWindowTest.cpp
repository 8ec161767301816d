// The browser page in the real window on an X server the test starts, its
// page drawn by WebKit: a person's click on a music link, and a page's own
// audio, bring the link menu over the page instead of loading or playing.
#include <gtest/gtest.h>

#include <chrono>

#include "Platform/UI/WebView.h"
#include "tests/UI/XvfbWindow.h"
#include "tests/sharing/BrowserTestSupport.h"

namespace hv {
namespace {

const std::vector<std::string> kLinkMenu = {"Play", "Play next", "Add to end", "Save to Favorites"};

// A green page: a white block linking to a song, below it a blue block that
// plays a tune when clicked, below that a black block linking to an orange
// page.
const char* const kMusicPage =
    "<html><head><title>Music</title></head><body style=\"margin:0;background:#14a05a\">"
    "<a href=\"/song.mp3\" style=\"display:block;width:200px;height:100px;background:#ffffff\">song</a>"
    "<div onclick=\"new Audio('/tune.mp3').play()\" style=\"width:200px;height:100px;background:#3050d0\">tune</div>"
    "<a href=\"/orange.html\" style=\"display:block;width:200px;height:100px;background:#000000\">on</a>"
    "</body></html>";
const char* const kOrangePage =
    "<html><head><title>Orange</title></head><body style=\"margin:0;background:#e07020\">orange</body></html>";
constexpr long kPageGreen = 0x14a05a;
constexpr long kTuneBlue = 0x3050d0;
constexpr long kPageOrange = 0xe07020;

class BrowserWindowTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        if (HasFatalFailure()) return;
        web.page("/music.html", kMusicPage);
        web.page("/orange.html", kOrangePage);
        ASSERT_TRUE(desktop.show(*window));
        page = WebsiteController::websiteSingleton();
        showAloneInTab(page);
        ASSERT_TRUE(page->website().isNative());
        page->setLink(URL::create(web.url("/music.html")));
        ASSERT_TRUE(waitFor([&] { return page->website().title() == "Music" && !page->website().isLoading(); }));
        ASSERT_TRUE(waitFor([&] { return pagePixel(0.75, 0.5) == kPageGreen; })) << std::hex << pagePixel(0.75, 0.5);
        // Above the page its address bar, in the middle of its white field.
        Point bar = fractionOfPage(0.5, 0);
        long field = desktop.pixelAt(int(bar.x), int(bar.y) - 22);
        EXPECT_EQ(field, 0xffffff) << std::hex << field;
    }
    // The page and its WebKit view go before the window leaves the X server.
    void TearDown() override {
        tabs().setViewControllers({});
        navigations.clear();
        page.reset();
        WebsiteController::resetClassStateForTesting();
        desktop.close();
        BrowserTest::TearDown();
    }

    // The screen in a tab, as showInTab puts it there but without draining
    // the loop, which WebKit starting under the sanitizers keeps busy.
    void showAloneInTab(const std::shared_ptr<ViewController>& screen) {
        auto navigation = std::make_shared<NavigationController>(screen);
        navigations.push_back(navigation);
        tabs().setViewControllers({navigation});
        tabs().setSelectedViewController(navigation);
    }
    // Turns the loop, the driven clock moving along with it for the
    // toolkit's animations, until the condition holds; a generous bound
    // for WebKit on loaded cores.
    bool waitFor(const std::function<bool()>& condition) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            clock->advance(0.02);
            RunLoop::main().runUntil(condition, 0.02);
        }
        return true;
    }
    // The window's point at that fraction of the page's width and height.
    Point fractionOfPage(double across, double down) const {
        Rect shown = page->website().pageRectInWindow();
        return {shown.origin.x + shown.size.width * across, shown.origin.y + shown.size.height * down};
    }
    Point pointInPage(int x, int y) const {
        Rect shown = page->website().pageRectInWindow();
        return {shown.origin.x + x, shown.origin.y + y};
    }
    long pagePixel(double across, double down) {
        Point at = fractionOfPage(across, down);
        return desktop.pixelAt(int(at.x), int(at.y));
    }
    void clickInPage(int x, int y) {
        Point at = pointInPage(x, y);
        desktop.clickAt(int(at.x), int(at.y));
    }
    // A click on the browser control's segment, as a person's.
    void clickSegment(int index) {
        SegmentedControl& control = *page->browserControl();
        Rect shown = control.convertRectTo(control.segmentRect(index), nullptr);
        desktop.clickAt(int(shown.midX()), int(shown.midY()));
    }
    // The link menu shows in its popover over the page: its rows, the
    // address it offers; the page hides behind its snapshot meanwhile.
    void expectLinkMenuOverThePage(const std::string& address) {
        ASSERT_TRUE(waitFor([&] { return page->popover() && page->popover()->isPopoverVisible(); }));
        EXPECT_EQ(popoverMenuRows(*page), kLinkMenu);
        auto* wrapper = dynamic_cast<NavigationController*>(page->popover()->contentViewController().get());
        auto* menu = wrapper ? dynamic_cast<BVContextMenu*>(wrapper->topViewController()) : nullptr;
        ASSERT_TRUE(menu);
        EXPECT_NE(menu->tableTitle()->text().find(address), std::string::npos) << menu->tableTitle()->text();
        EXPECT_FALSE(page->website().nativeMayShow());
        View& shown = wrapper->view();
        Rect inWindow = shown.convertRectTo(shown.bounds(), nullptr);
        Point middle = {inWindow.origin.x + inWindow.size.width / 2, inWindow.origin.y + inWindow.size.height / 2};
        EXPECT_TRUE(waitFor([&] { return desktop.pixelAt(int(middle.x), int(middle.y)) != kPageGreen; }))
            << "the menu is drawn over the page";
        EXPECT_TRUE(waitFor([&] { return pagePixel(0.95, 0.95) == kPageGreen; }))
            << "around it the page's snapshot: " << std::hex << pagePixel(0.95, 0.95);
    }
    void closeLinkMenu() {
        page->popover()->dismissPopoverAnimated(false);
        page->popover()->tellDidDismiss();
        ASSERT_TRUE(waitFor([&] { return page->website().nativeMayShow(); }));
    }

    XvfbWindow desktop;
    std::shared_ptr<WebsiteController> page;
};

TEST_F(BrowserWindowTest, AClickedMusicLinkBringsTheLinkMenuOverThePage) {
    clickInPage(100, 50);
    expectLinkMenuOverThePage(web.url("/song.mp3"));
    EXPECT_EQ(shownAddress(*page), web.url("/music.html")) << "the music link is not loaded";
    EXPECT_TRUE(web.requestsFor("/song.mp3").empty());
    closeLinkMenu();
}

// The page-audio script turns the page's audio into a request to open
// "hovra:" + its address, which ends in the same menu.
TEST_F(BrowserWindowTest, APagesAudioBringsTheLinkMenuForItsAddress) {
    Point tune = pointInPage(100, 150);
    ASSERT_TRUE(waitFor([&] { return desktop.pixelAt(int(tune.x), int(tune.y)) == kTuneBlue; }));
    clickInPage(100, 150);
    expectLinkMenuOverThePage(web.url("/tune.mp3"));
    EXPECT_EQ(shownAddress(*page), web.url("/music.html"));
    closeLinkMenu();
}

// WebKit keeps the history: the control's back arrow shows the page before,
// its forward arrow the page after again.
TEST_F(BrowserWindowTest, TheControlsArrowsGoBackAndForwardInThePagesHistory) {
    clickInPage(100, 250);
    ASSERT_TRUE(waitFor([&] { return pagePixel(0.75, 0.5) == kPageOrange; })) << std::hex << pagePixel(0.75, 0.5);
    ASSERT_TRUE(waitFor([&] { return !page->website().isLoading(); }));
    clickSegment(0);
    EXPECT_TRUE(waitFor([&] { return pagePixel(0.75, 0.5) == kPageGreen; })) << std::hex << pagePixel(0.75, 0.5);
    EXPECT_TRUE(waitFor([&] { return shownAddress(*page) == web.url("/music.html"); })) << shownAddress(*page);
    clickSegment(1);
    EXPECT_TRUE(waitFor([&] { return pagePixel(0.75, 0.5) == kPageOrange; })) << std::hex << pagePixel(0.75, 0.5);
    EXPECT_EQ(page->website().searchBar().text(), web.url("/orange.html"));
}

}  // namespace
}  // namespace hv
