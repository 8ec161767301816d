// A server menu row whose text holds a link: music opens the link menu,
// a web page opens in the browser's shared page in the main view, which
// keeps each tab's last page.
#include <gtest/gtest.h>

#include "Classes/browse/BVMenuPad.h"
#include "tests/sharing/BrowserTestSupport.h"

namespace hv {
namespace {

class MenuWebLinkTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* path : {"/about.html", "/next.html"})
            web.page(path, std::string("<html><head><title>") + path + "</title></head><body>page</body></html>");
    }

    // A menu in a tab of its own: a row whose text holds the link, then the
    // home menu's "Web Browser" entry; the row's link has been checked.
    std::shared_ptr<BVMenuPad> linkMenu(const std::vector<std::string>& command, const std::string& link) {
        Value rows = words({item({{"text", "See " + link + " now"}}),
                            item({{"text", "Web Browser"}, {"HovraItemType", 128}, {"class", "BVWebView"}})});
        fakeMenus.serveMenu(command, menuData(rows));
        Value cmd = Value::array({});
        for (const std::string& word : command) cmd.addObject(Value(word));
        auto menu = BVMenu::initWithRootTitle<BVMenuPad>("Links", Value::dictionary({{"cmd", cmd}}));
        showInTab(menu);
        EXPECT_TRUE(loaded(*menu));
        window->layoutIfNeeded();
        EXPECT_TRUE(runUntil([&] { return bool(menu->itemAt({0, 0})["executeURL"]); }));
        return menu;
    }
    // The row's screen is on top of the menu's stack and has shown the address.
    bool opens(BVMenu& menu, int row, const std::string& address) {
        select(menu, row);
        auto shared = WebsiteController::websiteSingleton();
        return menu.navigationController()->topViewController() == shared.get() &&
               runUntil([&] { return shownAddress(*shared) == address; }) && settled(*shared);
    }
    // How many of the tabs' stacks list the shared page.
    size_t stacksHoldingThePage() {
        auto shared = WebsiteController::websiteSingleton();
        size_t holding = 0;
        for (const auto& navigation : navigations) {
            const auto& stack = navigation->viewControllers();
            holding += size_t(std::count(stack.begin(), stack.end(), shared));
        }
        return holding;
    }
};

TEST_F(MenuWebLinkTest, APagesLinkOpensInTheSharedBrowserPage) {
    auto menu = linkMenu({"links"}, web.url("/about.html"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->itemAt({0, 0})["executeURL"].isNull());
    EXPECT_EQ(menu->itemAt({0, 0})["weblink"], Value(web.url("/about.html")));
    ASSERT_TRUE(opens(*menu, 0, web.url("/about.html")));
    EXPECT_EQ(WebsiteController::websiteSingleton()->website().searchBar().text(), web.url("/about.html"));
    EXPECT_EQ(menu->contextMenuPopover(), nullptr);
}

TEST_F(MenuWebLinkTest, AMusicLinkOpensItsLinkMenuAndNoPage) {
    auto menu = linkMenu({"links"}, web.url("/song.mp3"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->itemAt({0, 0})["executeURL"], Value(web.url("/song.mp3")));
    select(*menu, 0);
    auto* links = dynamic_cast<BVContextMenu*>(popoverScreen(*menu));
    ASSERT_TRUE(links);
    ASSERT_TRUE(loaded(*links));
    EXPECT_EQ(visibleTexts(*links), (std::vector<std::string>{"Play", "Play next", "Add to end", "Save to Favorites"}));
    EXPECT_EQ(top(), menu.get());
    EXPECT_TRUE(web.requestsFor("/song.mp3").empty());
}

// The shared page goes with the user from tab to tab: it is in the stack of
// the tab it was last shown in alone, and shows there that tab's last page.
TEST_F(MenuWebLinkTest, TheSharedPageIsInOneTabsStackAndShowsThatTabsLastPage) {
    auto menuA = linkMenu({"linksA"}, web.url("/about.html"));
    ASSERT_TRUE(menuA);
    auto tabA = navigations.back();
    ASSERT_TRUE(opens(*menuA, 0, web.url("/about.html")));
    EXPECT_EQ(stacksHoldingThePage(), 1u);

    auto menuB = linkMenu({"linksB"}, web.url("/next.html"));
    ASSERT_TRUE(menuB);
    auto tabB = navigations.back();
    ASSERT_TRUE(opens(*menuB, 0, web.url("/next.html")));
    EXPECT_EQ(stacksHoldingThePage(), 1u);
    EXPECT_EQ(tabA->topViewController(), menuA.get()) << "tab A is back at its menu";

    tabs().setSelectedViewController(tabA);
    advance(0.1);
    EXPECT_TRUE(opens(*menuA, 1, web.url("/about.html")));
    EXPECT_EQ(stacksHoldingThePage(), 1u);
    EXPECT_EQ(tabB->topViewController(), menuB.get());

    tabs().setSelectedViewController(tabB);
    advance(0.1);
    EXPECT_TRUE(opens(*menuB, 1, web.url("/next.html")));
    EXPECT_EQ(stacksHoldingThePage(), 1u);
    EXPECT_EQ(tabA->topViewController(), menuA.get());
}

}  // namespace
}  // namespace hv
