#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/Font.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/StringDrawing.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/ViewRenderer.h"
#include "Platform/UI/ViewTreeDump.h"
#include "UITestSupport.h"

namespace hv {
namespace {

constexpr const char* kEditMenuPage = "Play the Sine Studies now";

// A read-only selectable page in the lower half of the window, so the menu
// has room above its text.
class EditMenuTest : public DrivenUITest {
protected:
    void SetUp() override {
        DrivenUITest::SetUp();
        page = std::make_shared<TextView>(Rect{50, 300, 600, 300});
        page->setFont(Font::systemFontOfSize(17));
        page->setSelectable(true);
        page->setEditable(false);
        page->setText(kEditMenuPage);
        window->addSubview(page);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        MenuController::shared().setMenuItems({});
        MenuController::shared().hideMenu();
        Pasteboard::general().setString("");
        DrivenUITest::TearDown();
    }
    // The window point just inside the word's first character.
    Point pointOf(const std::string& word) {
        std::string text = page->text();
        std::string before = text.substr(0, text.find(word));
        auto font = Font::systemFontOfSize(17);
        double x = 8 + sizeWithFont(before, *font).width + 1;
        return page->convertPointTo({x, 8 + font->lineHeight() / 2}, nullptr);
    }
    void click(Point at) {
        window->touchDown(1, at);
        window->touchUp(1, at);
    }

    std::shared_ptr<TextView> page;
};

// A drag selects from where it went down (and scrolls nothing), a double
// click a word, a single click drops the selection; the menu follows.
TEST_F(EditMenuTest, ADragSelectsAStretchADoubleClickAWordAndAClickDropsIt) {
    Point from = pointOf("Sine");
    Point to = pointOf("now");
    window->touchDown(1, from);
    for (int step = 1; step <= 5; ++step) {
        window->touchMove(1, {from.x + (to.x - from.x) * step / 5, from.y});
        advance(0.02);
    }
    window->touchUp(1, to);
    EXPECT_EQ(page->selectedText(), "Sine Studies ");
    EXPECT_EQ(page->contentOffset().y, 0);
    EXPECT_TRUE(MenuController::shared().isMenuVisible());

    click(pointOf("Studies"));
    advance(0.1);
    click(pointOf("Studies"));
    EXPECT_EQ(page->selectedText(), "Studies");
    EXPECT_EQ(page->selectedRange(), (Range{14, 7}));
    EXPECT_TRUE(MenuController::shared().isMenuVisible());

    advance(1);
    click(pointOf("Play"));
    EXPECT_EQ(page->selectedRange(), Range::none());
    EXPECT_FALSE(MenuController::shared().isMenuVisible());

    // An editable view edits where it is clicked and selects nothing.
    page->setEditable(true);
    window->touchDown(1, from);
    window->touchMove(1, to);
    window->touchUp(1, to);
    EXPECT_EQ(page->selectedRange(), Range::none());
    EXPECT_EQ(window->firstResponder(), page.get());
    page->resignFirstResponder();
}

// The bar stands above the selection, "Copy" first and the screen's items
// after; each runs when chosen, and an item whose screen is gone does nothing.
TEST_F(EditMenuTest, TheMenuOffersCopyThenTheScreensItemsAboveTheSelectionAndRunsTheChosenOne) {
    struct Screen : std::enable_shared_from_this<Screen> {};
    auto screen = std::make_shared<Screen>();
    int searched = 0;
    MenuController::shared().setMenuItems({MenuController::Item("Search", screen.get(), [&] { ++searched; })});
    ASSERT_TRUE(driver->selectText(*page, "Sine")) << driver->problem();
    EXPECT_EQ(MenuController::shared().shownTitles(), (std::vector<std::string>{"Copy", "Search"}));
    EXPECT_NE(dumpTree(*window).find("selected=\"Sine\""), std::string::npos) << dumpTree(*window);
    View* copy = driver->findByLabel("Copy");
    ASSERT_NE(copy, nullptr);
    Rect bar = copy->superview()->convertRectTo(copy->superview()->bounds(), nullptr);
    Rect selection = page->convertRectTo(page->selectionRect(), nullptr);
    EXPECT_LE(bar.maxY(), selection.minY());
    EXPECT_LE(bar.minX(), selection.midX());
    EXPECT_GE(bar.maxX(), selection.midX());
    auto image = ViewRenderer::renderToImage(*window);
    Color barColour = image->pixel(int(bar.minX() + 4), int(bar.midY()));
    EXPECT_LT(barColour.red, 0.3) << barColour.description();
    Color highlight = image->pixel(int(selection.minX() + 1), int(selection.maxY() - 2));
    EXPECT_GT(highlight.blue, highlight.red + 0.1) << highlight.description();

    Pasteboard::general().setString("before");
    ASSERT_TRUE(driver->chooseMenuItem("Copy")) << driver->problem();
    EXPECT_EQ(Pasteboard::general().string(), "Sine");
    EXPECT_FALSE(MenuController::shared().isMenuVisible());

    ASSERT_TRUE(driver->selectText(*page, "Studies")) << driver->problem();
    ASSERT_TRUE(driver->chooseMenuItem("Search")) << driver->problem();
    EXPECT_EQ(searched, 1);

    ASSERT_TRUE(driver->selectText(*page, "now")) << driver->problem();
    screen.reset();
    ASSERT_TRUE(driver->chooseMenuItem("Search")) << driver->problem();
    EXPECT_EQ(searched, 1);

    // Items taken off: Copy alone; no menu for a view that leaves the window.
    MenuController::shared().setMenuItems({});
    ASSERT_TRUE(driver->selectText(*page, "Play")) << driver->problem();
    EXPECT_EQ(MenuController::shared().shownTitles(), std::vector<std::string>{"Copy"});
    EXPECT_FALSE(driver->chooseMenuItem("Search"));
    page->removeFromSuperview();
    EXPECT_FALSE(MenuController::shared().isMenuVisible());
    EXPECT_FALSE(driver->selectText(*page, "Play"));
}

// What cannot be selected says why and leaves the menu hidden.
TEST_F(EditMenuTest, TextThatIsNotThereOrAViewThatCannotSelectIsRefused) {
    EXPECT_FALSE(driver->selectText(*page, "Quartets"));
    EXPECT_EQ(driver->problem(), "no \"Quartets\" in the text");
    page->setSelectable(false);
    EXPECT_FALSE(driver->selectText(*page, "Sine"));
    EXPECT_EQ(driver->problem(), "the text cannot be selected");
    EXPECT_FALSE(MenuController::shared().isMenuVisible());
    EXPECT_EQ(driver->findTextViewHolding("Sine Studies"), page.get());
    EXPECT_EQ(driver->findTextViewHolding("Quartets"), nullptr);
}

}  // namespace
}  // namespace hv
