#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Classes/tablescreen/BVFundament.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Classes/tablescreen/UIViewControllerHovra.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ActionSheet.h"
#include "Platform/UI/Keyboard.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/ViewRenderer.h"
#include "Platform/UI/ViewTreeDump.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

// A table screen of labelled rows; row 1 holds a switch, row 2 a search
// entry that reports to the screen as its delegate. It records what its
// table tells it.
class RowsScreen : public BVFundament {
public:
    int rows = 4;
    std::vector<IndexPath> selected;
    std::vector<IndexPath> directPlays;
    int backOuts = 0;

    int numberOfRowsInSection(TableView&, int) override { return rows; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& path) override {
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Row");
        cell->textLabel().setText("Row " + std::to_string(path[1]));
        if (path[1] == 1) cell->contentView().addSubview(std::make_shared<Switch>(Rect{200, 8, 80, 28}));
        if (path[1] == 2) {
            auto field = std::make_shared<TextField>(Rect{200, 8, 200, 28});
            field->setAccessibilityLabel("Field");
            field->setUpAsSearchEntry("Search Podcasts");
            field->setDelegate(cellFieldDelegate());
            cell->contentView().addSubview(field);
        }
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override { selected.push_back(path); }
    void directPlayWithIndexPath(const IndexPath& path) override { directPlays.push_back(path); }
    void backOut() override { ++backOuts; }
};

class BVFundamentTest : public DrivenUITest {
protected:
    void TearDown() override {
        navigation.reset();
        DrivenUITest::TearDown();
    }
    // The screen in a navigation controller on the window, appeared.
    void show(const std::shared_ptr<NavigationController>& container) {
        navigation = container;
        navigation->view().setFrame(window->bounds());
        navigation->viewWillAppear(false);
        window->addSubview(navigation->viewPointer());
        navigation->viewDidAppear(false);
        advance(0.1);
    }
    TableViewCell& row(int index) {
        window->layoutIfNeeded();
        TableViewCell* cell = screen->tableView().cellForRowAtIndexPath({0, index});
        EXPECT_NE(cell, nullptr) << "row " << index << " is not in view";
        return *cell;
    }

    std::shared_ptr<RowsScreen> screen = std::make_shared<RowsScreen>();
    std::shared_ptr<NavigationController> navigation;
};

struct SizeCase {
    Size content;
    Size expected;
};

// Inside a popover wrapper the screen asks for its table's content size,
// within bounds.
TEST_F(BVFundamentTest, ThePopoverSizeFollowsTheContentWithinItsBounds) {
    const SizeCase cases[] = {{{400, 150}, {400, 200}}, {{400, 5000}, {400, 1100}}, {{400, 600}, {400, 600}},
                              {{600, 600}, {320, 600}}, {{100, 600}, {320, 600}}};
    for (const SizeCase& c : cases) {
        auto sized = std::make_shared<RowsScreen>();
        sized->tableView().setContentSize(c.content);
        sized->setPopoverSizeForContent();
        EXPECT_EQ(sized->contentSizeForViewInPopover(), c.expected) << c.content.width << " x " << c.content.height;
    }
}

// A screen pushed into a popover is never narrower than the popover's first screen.
TEST_F(BVFundamentTest, APushedScreenKeepsTheFirstScreensPopoverWidth) {
    screen->setContentSizeForViewInPopover({400, 300});
    auto wrapper = std::make_shared<MPRootIpad>(screen);
    auto pushed = std::make_shared<RowsScreen>();
    wrapper->pushViewController(pushed, false);
    pushed->tableView().setContentSize({320, 300});
    pushed->setPopoverSizeForContent();
    EXPECT_EQ(pushed->contentSizeForViewInPopover(), (Size{400, 300}));
}

TEST_F(BVFundamentTest, ALongPressOnARowAsksItsDirectPlayOnceAndNowhereElse) {
    show(std::make_shared<NavigationController>(screen));
    ASSERT_TRUE(driver->longPress(row(0))) << driver->problem();
    EXPECT_EQ(screen->directPlays, (std::vector<IndexPath>{{0, 0}}));

    // On a switch inside a row the table does not take the press.
    View* control = row(1).contentView().subviews().back().get();
    ASSERT_TRUE(driver->longPress(*control)) << driver->problem();
    // The middle of the table is below its last row: no row to play.
    ASSERT_LT(screen->tableView().rectForRowAtIndexPath({0, screen->rows - 1}).maxY(),
              screen->tableView().bounds().midY());
    ASSERT_TRUE(driver->longPress(screen->tableView())) << driver->problem();
    EXPECT_EQ(screen->directPlays.size(), 1u);
}

// Editing a field: no swipe goes back, a touch outside the field ends the
// editing (one inside does not), Return acts as a tap on its row.
TEST_F(BVFundamentTest, AFieldBeingEditedHoldsTheSwipeAndEndsWithATouchElsewhere) {
    show(std::make_shared<NavigationController>(screen));
    ASSERT_TRUE(driver->swipe(row(0), SwipeRight)) << driver->problem();
    EXPECT_EQ(screen->backOuts, 1);

    auto* field = dynamic_cast<TextField*>(driver->findByLabel("Field"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(driver->tap(*field)) << driver->problem();
    ASSERT_EQ(screen->currentEdit(), field);
    EXPECT_FALSE(screen->willSwipe(BVBaseDelegate::kSwipeRight));
    ASSERT_TRUE(driver->tap(*field)) << driver->problem();
    EXPECT_EQ(screen->currentEdit(), field);
    ASSERT_TRUE(driver->typeText("\n"));
    EXPECT_EQ(screen->selected, (std::vector<IndexPath>{{0, 2}}));

    ASSERT_TRUE(driver->tap(row(3))) << driver->problem();
    EXPECT_EQ(screen->currentEdit(), nullptr);
    EXPECT_FALSE(field->isEditing());
}

// A row's search entry: its placeholder in grey, the Search key, no
// correction or capitals; a click edits it without selecting the row; the
// clear button shows only while it edits and empties it with one change;
// Return selects its row and types nothing. A screen that is gone hears
// nothing from a field that outlives it.
TEST_F(BVFundamentTest, ARowsSearchEntryEditsInPlaceClearsWhileEditingAndReturnSelectsItsRow) {
    show(std::make_shared<NavigationController>(screen));
    auto* field = dynamic_cast<TextField*>(row(2).contentView().subviews().back().get());
    ASSERT_NE(field, nullptr);
    ViewRenderer::renderToImage(*window);
    ASSERT_FALSE(field->drawnStrings().empty());
    EXPECT_EQ(field->drawnStrings().front().text, "Search Podcasts");
    EXPECT_LT(field->drawnStrings().front().color.red, 0.8);
    EXPECT_GT(field->drawnStrings().front().color.red, 0.5);
    EXPECT_NE(dumpTree(*field).find("return=Search autocorrection=No capitalization=None"), std::string::npos)
        << dumpTree(*field);
    std::vector<std::string> changes;
    field->addTarget(this, [&](Control& c) { changes.push_back(static_cast<TextField&>(c).text()); }, ValueChanged);

    field->setText("Sine");
    EXPECT_FALSE(field->isClearButtonShown());
    ASSERT_TRUE(driver->tap(*field)) << driver->problem();
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(screen->selected.empty());
    ASSERT_TRUE(field->isClearButtonShown());
    Rect clear = field->clearButtonRect();
    Point at = field->convertPointTo({clear.midX(), clear.midY()}, nullptr);
    window->touchDown(1, at);
    window->touchUp(1, at);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(changes, std::vector<std::string>{""});
    EXPECT_TRUE(field->isEditing());

    ASSERT_TRUE(driver->typeText("Study\n"));
    EXPECT_EQ(field->text(), "Study");
    EXPECT_EQ(screen->selected, (std::vector<IndexPath>{{0, 2}}));

    auto kept = std::static_pointer_cast<TextField>(field->shared_from_this());
    kept->resignFirstResponder();
    kept->removeFromSuperview();
    navigation.reset();
    screen.reset();
    EXPECT_FALSE(kept->delegate().shouldReturn(*kept));
    kept->delegate().didBeginEditing(*kept);
}

TEST_F(BVFundamentTest, TheSpinnerStaysAboveRowsAddedAfterIt) {
    show(std::make_shared<NavigationController>(screen));
    auto spinner = std::make_shared<View>(Rect{100, 100, 200, 120});
    spinner->setTag(BVTableView::kSpinnerTag);
    screen->tableView().addSubview(spinner);
    EXPECT_EQ(screen->tableView().spinner(), spinner.get());
    screen->rows = 12;
    screen->tableView().reloadData();
    screen->tableView().layoutIfNeeded();
    EXPECT_EQ(screen->tableView().subviews().back(), spinner);
    spinner->removeFromSuperview();
    EXPECT_EQ(screen->tableView().spinner(), nullptr);
}

TEST_F(BVFundamentTest, OnlyAnActionSheetsFirstButtonRunsTheStoredActionOnce) {
    int runs = 0;
    ActionSheet sheet("Delete?", "Cancel", "Delete", {});
    screen->setConfirmedAction([&runs] { ++runs; });
    screen->actionSheetClickedButtonAtIndex(sheet, 1);
    EXPECT_EQ(runs, 0);
    screen->actionSheetClickedButtonAtIndex(sheet, 0);
    screen->actionSheetClickedButtonAtIndex(sheet, 0);
    EXPECT_EQ(runs, 1);
}

struct KeyboardCase {
    const char* name;
    Value showInfo;
    bool shrinks;
};

// The table ends where the keyboard begins, and gets its height back when
// the keyboard goes. A picker posts the keyboard's notices with its centre
// and bounds; a notice with neither changes nothing.
TEST_F(BVFundamentTest, TheTableMakesRoomForTheKeyboardAndTakesItBack) {
    const Rect keyboard{0, 416, 1024, 352};
    const KeyboardCase cases[] = {
        {"end frame", Keyboard::userInfo(keyboard), true},
        {"centre and bounds",
         Value::dictionary({{"UIKeyboardCenterEndUserInfoKey", Value::array({512, 592})},
                            {"UIKeyboardBoundsUserInfoKey", Value::array({0, 0, 1024, 352})},
                            {Keyboard::kAnimationDurationKey, 0.3}}),
         true},
        {"neither", Value::dictionary({{Keyboard::kAnimationDurationKey, 0.3}}), false},
    };
    show(std::make_shared<NavigationController>(screen));
    const double full = screen->tableView().frame().height();
    for (const KeyboardCase& c : cases) {
        NotificationCenter::defaultCenter().post(Keyboard::kWillShow, nullptr, c.showInfo);
        advance(0.4);
        double top = screen->tableView().convertPointTo({0, screen->tableView().bounds().minY()}, nullptr).y;
        EXPECT_EQ(screen->tableView().frame().height(), c.shrinks ? keyboard.minY() - top : full) << c.name;
        NotificationCenter::defaultCenter().post(Keyboard::kWillHide, nullptr, Keyboard::userInfo(keyboard));
        advance(0.4);
        EXPECT_EQ(screen->tableView().frame().height(), full) << c.name;
    }
}

// The desktop types on a hardware keyboard: a field taking it leaves the
// table its height, also where the table ends above the screen's bottom, as
// one in a popover does. A picker shown in the keyboard's place takes
// room; one replacing it without a hide between takes no more, and the hide
// gives the table all of its height back.
TEST_F(BVFundamentTest, OnlyAPickerInTheKeyboardsPlaceTakesRoomFromTheTable) {
    show(std::make_shared<NavigationController>(screen));
    navigation->view().setFrame({0, 0, 1024, 748});
    window->layoutIfNeeded();
    const double full = screen->tableView().frame().height();
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Field")));
    advance(0.4);
    EXPECT_EQ(screen->tableView().frame().height(), full);
    window->endEditing(false);
    advance(0.4);

    auto picker = [] { return std::make_shared<View>(Rect{0, 0, 1024, 260}); };
    Keyboard::shared().show(picker(), window.get());
    advance(0.4);
    double top = screen->tableView().convertPointTo({0, screen->tableView().bounds().minY()}, nullptr).y;
    EXPECT_EQ(screen->tableView().frame().height(), 768 - 260 - top);
    Keyboard::shared().show(picker(), window.get());
    advance(0.4);
    Keyboard::shared().hide();
    advance(0.4);
    EXPECT_EQ(screen->tableView().frame().height(), full);
}

TEST_F(BVFundamentTest, ACellIsFoundFromAnyViewInsideIt) {
    show(std::make_shared<NavigationController>(screen));
    View* control = row(1).contentView().subviews().back().get();
    EXPECT_EQ(cellForSubview(control), &row(1));
    EXPECT_EQ(cellForSubview(&screen->tableView()), nullptr);
}

}  // namespace
}  // namespace hv
