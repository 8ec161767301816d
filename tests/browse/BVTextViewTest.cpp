#include <gtest/gtest.h>

#include "Classes/browse/BVMenuPad.h"
#include "Classes/browse/BVTextView.h"
#include "Classes/settings/SettingsInterfaceFiles.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/ViewRenderer.h"
#include "tests/UI/UITestSupport.h"
#include "tests/browse/MenuScreenTestSupport.h"

namespace hv {
namespace {

constexpr const char* kTextPageNotes = "Recorded live. Play the Sine Studies now, then the rest.";

// A menu level whose one row is a text area with no action of its own.
class BVTextViewTest : public MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        if (HasFatalFailure()) return;
        SettingsInterfaceFiles::registerAll();
        Pasteboard::general().setString("before");
    }
    void TearDown() override {
        MenuController::shared().hideMenu();
        Pasteboard::general().setString("");
        MenuScreenTest::TearDown();
    }
    // The page the text-area row opened, shown.
    BVTextView* openedPage(const Value& textArea) {
        menu = shownMenu(words({item({{"text", "Liner Notes"}, {"textarea", textArea}})}));
        if (!menu) return nullptr;
        select(*menu, 0);
        advance(0.5);
        return dynamic_cast<BVTextView*>(top());
    }
    TextView& pageText(BVTextView& page) { return *page.textView(); }

    std::shared_ptr<BVMenuPad> menu;
};

// The page is read-only on the text page's blue-grey; while it shows the
// edit menu offers "Search", which leaves the selection on the pasteboard
// and opens the server's global search for exactly it.
TEST_F(BVTextViewTest, ASelectionSearchedFromThePageLeavesItOnThePasteboardAndOpensTheGlobalSearch) {
    StringTable::add(Value::dictionary({{"SEARCH", "Suchen"}}));
    BVTextView* page = openedPage(kTextPageNotes);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->textView(), nullptr);
    EXPECT_EQ(page->navigationItem().title(), "Liner Notes");
    EXPECT_FALSE(pageText(*page).isEditable());
    EXPECT_EQ(pageText(*page).text(), kTextPageNotes);
    auto image = ViewRenderer::renderToImage(*window);
    Rect area = pageText(*page).convertRectTo(pageText(*page).bounds(), nullptr);
    expectColorNear(image->pixel(int(area.maxX() - 3), int(area.maxY() - 3)), Color::rgb255(243, 247, 252));
    ASSERT_TRUE(driver->tap(pageText(*page))) << driver->problem();
    EXPECT_FALSE(driver->typeText("x"));
    EXPECT_EQ(pageText(*page).text(), kTextPageNotes);

    ASSERT_TRUE(driver->selectText(pageText(*page), "Sine Studies")) << driver->problem();
    EXPECT_EQ(MenuController::shared().shownTitles(), (std::vector<std::string>{"Copy", "Suchen"}));
    std::vector<Value> sent = sentBy([&] { ASSERT_TRUE(driver->chooseMenuItem("Suchen")) << driver->problem(); });
    EXPECT_EQ(Pasteboard::general().string(), "Sine Studies");
    auto* search = dynamic_cast<BVMenuPad*>(top());
    ASSERT_NE(search, nullptr);
    // Titled "Suchen" until the server's reply names the search.
    EXPECT_TRUE(runUntil([&] { return search->navigationItem().title() == "Search Sine Studies in:"; }))
        << search->navigationItem().title();
    EXPECT_EQ(search->sortOrder(), 0x200000);
    EXPECT_EQ(search->cmd(), Value::dictionary({{"cmd", words({"globalsearch", "items"})},
                                               {"params", item({{"menu", "globalsearch"}, {"search", "Sine Studies"}})}}));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].objectAtIndex(0), Value("globalsearch"));
    EXPECT_NE(sent[0].description().find("search:Sine Studies"), std::string::npos) << sent[0].description();

    // Gone from view, the page's item is gone from every edit menu.
    auto other = std::make_shared<TextView>(Rect{0, 300, 400, 200});
    other->setEditable(false);
    other->setSelectable(true);
    other->setText("Another text");
    window->addSubview(other);
    ASSERT_TRUE(driver->selectText(*other, "Another")) << driver->problem();
    EXPECT_EQ(MenuController::shared().shownTitles(), std::vector<std::string>{"Copy"});
    other->removeFromSuperview();
}

// Nothing to search: no selection, a selection of blanks, a page without text.
TEST_F(BVTextViewTest, WithoutTextToSearchNothingIsSentOrOpened) {
    BVTextView* page = openedPage("Two  blanks  between");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(sentBy([&] { page->executeSearchCommand(); }).empty());
    EXPECT_EQ(Pasteboard::general().string(), "before");
    EXPECT_EQ(top(), page);

    pageText(*page).setSelectedRange({3, 2});
    EXPECT_TRUE(sentBy([&] { page->executeSearchCommand(); }).empty());
    EXPECT_EQ(Pasteboard::general().string(), "  ");
    EXPECT_EQ(top(), page);

    tabs().setViewControllers({});
    navigations.clear();
    advance(0.5);
    BVTextView* empty = openedPage("");
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(driver->selectText(pageText(*empty), "a"));
    EXPECT_TRUE(sentBy([&] { empty->executeSearchCommand(); }).empty());
    EXPECT_EQ(top(), empty);
}

}  // namespace
}  // namespace hv
