/*
 * Shows server menus whose items may carry an icon and checks their two forms, a list and a grid
 * of covers. The form comes from a mode stored in AppState under BVMenuPad::kModeKey, which the
 * tests set before the menu is made or change through the menu's own control. In cover mode
 * neighbouring items with icons share a table row while a text item keeps its own, so table rows
 * and items no longer match one to one. The tests follow that mapping both ways and then by real
 * taps and long presses.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/cells/AVCellCovers.h"
#include "Classes/cells/SBCellCovers.h"
#include "Classes/tablescreen/UIViewHovra4iPad.h"
#include "MenuScreenTestSupport.h"

namespace hv {
namespace {

// A menu item that opens a level titled by its text and whose "more" is
// its own track's information.
Value menuItem(const std::string& text, int track, bool withIcon) {
    Value go = item({{"cmd", words({"browselibrary", "items"})}, {"params", item({{"mode", "albums"}})}});
    Value more = item({{"cmd", words({"trackinfo", "items"})}, {"params", item({{"track_id", track}})}});
    Value row = item({{"text", text}, {"actions", item({{"go", go}, {"more", more}})}});
    // The icon is what makes an item a cover; without it the item stays a text row.
    if (withIcon) row.setObject(Value("/music/" + std::to_string(track) + "/cover.png"), Value("icon"));
    return row;
}

// Server menus whose items carry images, as a list or as covers.
class MenuCoversTest : public MenuScreenTest {
protected:
    // Both the class state and the stored mode outlive a test; with both gone, a test begins as on
    // a first start.
    void SetUp() override {
        MenuScreenTest::SetUp();
        BVMenuPad::resetClassStateForTesting();
        AppState::remove(Value(BVMenuPad::kModeKey));
    }
    void TearDown() override {
        BVMenuPad::resetClassStateForTesting();
        AppState::remove(Value(BVMenuPad::kModeKey));
        // The cover size is class-wide too, so a test that changed it would alter the row heights
        // of the next one.
        AVCellCovers::setCoverSize(AVCellCovers::kDefaultCoverSize);
        MenuScreenTest::TearDown();
    }
    // [cover, cover, text row, cover]
    static Value mixedItems() {
        return words({menuItem("One", 1, true), menuItem("Two", 2, true), menuItem("Text", 3, false),
                      menuItem("Four", 4, true)});
    }
    void backToTheMenu() {
        column().popToRootViewControllerAnimated(false);
        advance(0.5);
    }
};

TEST_F(MenuCoversTest, TheFirstStartShowsAMenuWithImagesAsAList) {
    auto screen = shownMenu(mixedItems());
    ASSERT_TRUE(screen && screen->playModeButton());
    EXPECT_FALSE(screen->isCoverMode());
    EXPECT_EQ(screen->playModeButton()->mode(), Value("SBCellImage"));
    EXPECT_EQ(screen->numberOfRowsInSection(screen->tableView(), 0), 4);
    EXPECT_FALSE(pinchGestureRecognizer(screen->tableView()));
    // A menu without images has no control and never shows covers.
    AppState::add(Value("SBCellCovers"), Value(BVMenuPad::kModeKey));
    // The stored mode asks for covers at this point, so the list can only come from the items
    // having no icon.
    auto plain = shownMenu(words({menuItem("A", 1, false), menuItem("B", 2, false)}));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->playModeButton());
    EXPECT_FALSE(plain->isCoverMode());
    EXPECT_EQ(plain->numberOfRowsInSection(plain->tableView(), 0), 2);
    EXPECT_FALSE(pinchGestureRecognizer(plain->tableView()));
}

// A stored mode that is neither (another version's, a hand edit) is passed
// over: the menu shows its list as on a first start, and keeps no such mode.
TEST_F(MenuCoversTest, AStoredModeThatIsNeitherShowsTheList) {
    // The dictionary contains the cover mode's name, but as a value inside it, which does not
    // count as the mode itself.
    for (const Value& stored : {Value(7), Value("SBCellGrid"), Value(""), Value::dictionary({{"mode", "SBCellCovers"}})}) {
        SCOPED_TRACE(stored.description());
        AppState::add(stored, Value(BVMenuPad::kModeKey));
        auto screen = shownMenu(mixedItems());
        ASSERT_TRUE(screen && screen->playModeButton());
        EXPECT_FALSE(screen->isCoverMode());
        EXPECT_EQ(screen->playModeButton()->mode(), Value("SBCellImage"));
        EXPECT_EQ(BVMenuPad::cellMode(), "SBCellBase");
        EXPECT_EQ(screen->numberOfRowsInSection(screen->tableView(), 0), 4);
    }
}

TEST_F(MenuCoversTest, CoverRunsAndTextRowsShareTheSectionAndEveryItemIsReached) {
    // Stored before the screen is made, so the menu comes up in cover mode without a touch on its
    // control.
    AppState::add(Value("SBCellCovers"), Value(BVMenuPad::kModeKey));
    auto screen = shownMenu(mixedItems());
    ASSERT_TRUE(screen && screen->isCoverMode());
    window->layoutIfNeeded();
    // With room for four covers in a row, the breaks between rows come from the text item and not
    // from the width.
    ASSERT_EQ(screen->itemsPerRow(), 4);
    TableView& table = screen->tableView();
    // One and Two share row 0, Text is row 1 and Four is row 2.
    EXPECT_EQ(screen->numberOfRowsInSection(table, 0), 3);
    auto* first = dynamic_cast<SBCellCovers*>(table.cellForRowAtIndexPath({0, 0}));
    auto* last = dynamic_cast<SBCellCovers*>(table.cellForRowAtIndexPath({0, 2}));
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->numItems(), 2);
    EXPECT_EQ(last->numItems(), 1);
    EXPECT_FALSE(dynamic_cast<AVCellCovers*>(table.cellForRowAtIndexPath({0, 1})));
    EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).height(), 150 + 54);
    // Both conversions come back to the item.
    for (int item = 0; item < 4; ++item) {
        // For example, item 1 is place 1 in row 0, whose first item is 0, and 0 + 1 gives 1 again;
        // item 3 is place 0 in row 2, whose first item is 3.
        auto [row, place] = screen->cellIndexForContentIndexPath({0, item});
        auto content = screen->contentIndexPathForIndexPath({0, row});
        ASSERT_TRUE(content);
        EXPECT_EQ(content->first[1] + place, item) << item;
    }
    const char* texts[] = {"One", "Two", "Text", "Four"};
    for (int item = 0; item < 4; ++item) {
        SCOPED_TRACE(texts[item]);
        // The text item is a table cell of its own, while a cover is one of several in its cell
        // and is found by its label.
        View* shown = item == 2 ? table.cellForRowAtIndexPath({0, 1}) : driver->findByLabel(texts[item]);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(driver->tap(*shown)) << driver->problem();
        advance(0.5);
        auto* opened = dynamic_cast<BVMenu*>(top());
        // The menu under test is a BVMenu as well, so the cast alone would succeed even if the tap
        // had opened nothing.
        ASSERT_TRUE(opened && opened != screen.get());
        EXPECT_EQ(opened->title(), texts[item]);
        backToTheMenu();
        window->layoutIfNeeded();
        // Looked up afresh after the return instead of trusting the pointer from before the level
        // was opened.
        shown = item == 2 ? table.cellForRowAtIndexPath({0, 1}) : driver->findByLabel(texts[item]);
        ASSERT_TRUE(driver->longPress(*shown));
        advance(0.5);
        auto* menu = dynamic_cast<BVContextMenu*>(popoverScreen(*screen));
        ASSERT_TRUE(menu);
        // Tracks are numbered from 1 in mixedItems, so item 2, Text, has track 3.
        EXPECT_EQ(menu->cmd()["params"]["track_id"], Value(item + 1));
        // Closed here so that the next round's tap reaches the menu and not the popover.
        screen->contextMenuPopover()->dismissPopoverAnimated(false);
        advance(0.5);
    }
}

TEST_F(MenuCoversTest, SwitchingTheModeAddsOrRemovesOnePinchRecognizer) {
    auto screen = shownMenu(mixedItems());
    ASSERT_TRUE(screen && screen->playModeButton());
    ASSERT_TRUE(driver->chooseSegment(*screen->playModeButton(), "Show in cover view"));
    EXPECT_TRUE(screen->isCoverMode());
    EXPECT_EQ(AppState::get(Value(BVMenuPad::kModeKey)), Value("SBCellCovers"));
    // Counted by hand, because pinchGestureRecognizer returns the first match and would not notice
    // a second one.
    int pinches = 0;
    for (const auto& recognizer : screen->tableView().gestureRecognizers())
        pinches += dynamic_cast<PinchGestureRecognizer*>(recognizer.get()) != nullptr;
    EXPECT_EQ(pinches, 1);
    ASSERT_TRUE(driver->chooseSegment(*screen->playModeButton(), "Show in list view"));
    EXPECT_FALSE(pinchGestureRecognizer(screen->tableView()));
    EXPECT_EQ(screen->numberOfRowsInSection(screen->tableView(), 0), 4);
}

}  // namespace
}  // namespace hv
