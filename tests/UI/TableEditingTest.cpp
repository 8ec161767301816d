#include "Platform/Foundation/Log.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/SwipeGestureRecognizer.h"
#include "TableTestSupport.h"

namespace hv {
namespace {

using TableEditingTest = TableTest;

// While editing each row shows its control at its left, its content moved
// right; a tap on a delete control shows the row's Delete button, a tap
// elsewhere puts it away and a tap on it deletes the row.
TEST_F(TableEditingTest, ADeleteControlShowsTheDeleteButtonWhoseTapDeletesTheRow) {
    rows->deletion = TableViewRowAnimation::Fade;
    build();
    table->setEditing(true, true);
    TableViewCell& row1 = cell({0, 1});
    advance(0.15);
    EXPECT_GT(row1.contentView().presentationFrame().minX(), 0);
    EXPECT_LT(row1.contentView().presentationFrame().minX(), 38);
    advance(0.2);
    EXPECT_EQ(row1.contentView().frame().minX(), 38);
    EXPECT_EQ(row1.editingStyle(), TableViewCellEditingStyle::Delete);

    ASSERT_TRUE(driver->tap(*driver->findByLabel("Delete Row 1")));
    EXPECT_TRUE(row1.showingDeleteConfirmation());
    View* button = driver->findByLabel("Delete");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isDescendantOf(&row1));
    EXPECT_EQ(button->displayedText(), "Delete");
    EXPECT_EQ(button->frame().maxX(), 1024 - 10);

    ASSERT_TRUE(driver->tap(*driver->findByText("Row 3")));
    EXPECT_FALSE(row1.showingDeleteConfirmation());
    EXPECT_FALSE(driver->findByLabel("Delete"));
    EXPECT_FALSE(table->indexPathForSelectedRow());

    ASSERT_TRUE(driver->tap(*driver->findByLabel("Delete Row 1")));
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Delete")));
    EXPECT_EQ(rows->heard, (std::vector<std::string>{"delete 0.1"}));
    advance(0.35);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Row 0", "Row 2", "Row 3", "Row 4"}));
    EXPECT_FALSE(driver->findByLabel("Delete"));
}

TEST_F(TableEditingTest, AnInsertControlCommitsAtOnceAndRowsThatCannotEditShowNoControl) {
    rows->editable = [](const IndexPath& path) { return path[1] != 0; };
    log->editingStyle = [](const IndexPath& path) {
        return path[1] == 4   ? TableViewCellEditingStyle::Insert
               : path[1] == 3 ? TableViewCellEditingStyle::None
                              : TableViewCellEditingStyle::Delete;
    };
    build();
    table->setEditing(true, false);
    window->layoutIfNeeded();
    EXPECT_EQ(cell({0, 0}).editingStyle(), TableViewCellEditingStyle::None);
    EXPECT_EQ(cell({0, 0}).contentView().frame().minX(), 0);
    EXPECT_FALSE(part(cell({0, 0}), "Delete Row 0"));
    // An editable row without a control still makes room for one, where a
    // screen puts its own mark.
    EXPECT_EQ(cell({0, 3}).contentView().frame().minX(), cell({0, 1}).contentView().frame().minX());
    EXPECT_GT(cell({0, 3}).contentView().frame().minX(), 0);
    EXPECT_FALSE(part(cell({0, 3}), "Delete Row 3"));
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Insert Row 4")));
    EXPECT_EQ(rows->heard, (std::vector<std::string>{"insert 0.4"}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"Row 0", "Row 1", "Row 2", "Row 3", "New", "Row 4"}));
    table->setEditing(false, false);
    window->layoutIfNeeded();
    EXPECT_EQ(cell({0, 4}).contentView().frame().minX(), 0);
    EXPECT_FALSE(driver->findByLabel("Insert Row 4"));
}

// Dragging a row by its reorder control moves it: the rows between make
// room, and on release the delegate names the place and the data source
// hears of the move.
TEST_F(TableEditingTest, ARowDraggedByItsReorderControlMovesWhereTheDelegateSays) {
    rows->movable = true;
    build();
    table->setEditing(true, false);
    window->layoutIfNeeded();
    View* reorder = part(cell({0, 0}), "Reorder");
    ASSERT_TRUE(reorder);
    EXPECT_EQ(reorder->frame().maxX(), 1024);
    TableViewCell* moved = &cell({0, 0});
    TableViewCell* second = &cell({0, 1});

    Point start = reorder->convertPointTo({19, 22}, nullptr);
    window->touchDown(1, start);
    window->touchMove(1, {start.x, start.y + 50});
    window->touchMove(1, {start.x, start.y + 100});
    EXPECT_EQ(moved->frame().minY(), 100);
    EXPECT_EQ(second->frame().minY(), 0);
    EXPECT_EQ(table->contentOffset().y, 0);
    window->touchUp(1, {start.x, start.y + 100});
    EXPECT_EQ(log->heard, (std::vector<std::string>{"proposed 0.1", "proposed 0.2"}));
    EXPECT_EQ(rows->heard, (std::vector<std::string>{"move 0.0 to 0.2"}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), moved);
    advance(0.35);
    EXPECT_EQ(moved->presentationFrame().minY(), 88);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Row 1", "Row 2", "Row 0", "Row 3", "Row 4"}));

    // The delegate keeps the row out of the last place.
    log->moveTarget = [](const IndexPath& proposed) { return IndexPath{0, std::min(proposed[1], 3)}; };
    ASSERT_TRUE(driver->drag(*part(cell({0, 0}), "Reorder"), {0, 300}));
    EXPECT_EQ(rows->heard.back(), "move 0.0 to 0.3");
    advance(0.35);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Row 2", "Row 0", "Row 3", "Row 1", "Row 4"}));
    EXPECT_FALSE(part(cell({0, 0}), "Reorder") == nullptr);
}

// The delegate's target for each new proposal is where the rows make room
// while the finger holds the row, and where it goes: here a row of the
// first section may not leave it, as on the players page.
TEST_F(TableEditingTest, RowsMakeRoomWhereTheDelegateTargetsTheDraggedRow) {
    rows = Rows::lettered(3, 3);
    rows->movable = true;
    log->moveTarget = [](const IndexPath& proposed) { return proposed[0] == 0 ? proposed : IndexPath{0, 2}; };
    build();
    table->setEditing(true, false);
    window->layoutIfNeeded();
    // Headers 22, rows 44: section B's rows start at 176.
    Point start = part(cell({0, 0}), "Reorder")->convertPointTo({19, 22}, nullptr);
    window->touchDown(1, start);
    window->touchMove(1, {start.x, start.y + 60});
    window->touchMove(1, {start.x, start.y + 150});
    advance(0.35);
    EXPECT_EQ(log->heard, (std::vector<std::string>{"proposed 0.1", "proposed 1.1"}));
    EXPECT_EQ(cell({1, 1}).presentationFrame().minY(), 220);
    EXPECT_EQ(cell({0, 1}).presentationFrame().minY(), 22);
    window->touchUp(1, {start.x, start.y + 150});
    EXPECT_EQ(rows->heard, (std::vector<std::string>{"move 0.0 to 0.2"}));
    advance(0.35);
    EXPECT_EQ(texts(), (std::vector<std::string>{"A 1", "A 2", "A 0", "B 0", "B 1", "B 2", "C 0", "C 1", "C 2"}));
}

// After a move the table counts the row where it was let go; a screen that
// keeps its rows puts the row back with changes, checked against what the
// data source says then. Changes arriving while a row is dragged name the
// rows as they are: the drag ends, the move not made.
TEST_F(TableEditingTest, ChangesRightAfterAMoveAreCheckedAgainstTheDataSourceAndOnesDuringADragEndIt) {
    rows = Rows::lettered(3, 3);
    rows->movable = true;
    rows->appliesMoves = false;
    build();
    table->setEditing(true, false);
    window->layoutIfNeeded();
    const auto original = texts();
    ASSERT_TRUE(driver->drag(*part(cell({1, 0}), "Reorder"), {0, 150}));
    ASSERT_EQ(rows->heard, (std::vector<std::string>{"move 1.0 to 2.1"}));
    EXPECT_EQ(table->numberOfRowsInSection(1), 2);

    LogCapture logged;
    table->beginUpdates();
    table->deleteRowsAtIndexPaths({{2, 1}}, TableViewRowAnimation::Fade);
    table->insertRowsAtIndexPaths({{1, 0}}, TableViewRowAnimation::Fade);
    table->endUpdates();
    advance(0.35);
    EXPECT_TRUE(logged.lines().empty()) << testing::PrintToString(logged.lines());
    EXPECT_EQ(texts(), original);

    // A change that leaves the moved row where the data source has none is a mismatch.
    ASSERT_TRUE(driver->drag(*part(cell({1, 0}), "Reorder"), {0, 150}));
    table->reloadRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::None);
    EXPECT_TRUE(logged.contains("reloading every row")) << testing::PrintToString(logged.lines());
    EXPECT_EQ(texts(), original);

    rows->heard.clear();
    TableViewCell* dragged = &cell({0, 0});
    Point start = part(*dragged, "Reorder")->convertPointTo({19, 22}, nullptr);
    window->touchDown(1, start);
    window->touchMove(1, {start.x, start.y + 60});
    window->touchMove(1, {start.x, start.y + 120});
    table->reloadRowsAtIndexPaths({{2, 0}}, TableViewRowAnimation::None);
    EXPECT_EQ(dragged->frame().minY(), 22);
    window->touchUp(1, {start.x, start.y + 120});
    EXPECT_TRUE(rows->heard.empty()) << testing::PrintToString(rows->heard);
    EXPECT_EQ(texts(), original);
}

// Outside editing a swipe to the left on a row that can be deleted shows
// its Delete button; a swipe to the right is left to the screen (it goes
// back), and the row is not selected by either.
TEST_F(TableEditingTest, ASwipeLeftOffersDeleteAndASwipeRightIsLeftToTheScreen) {
    auto screen = std::make_shared<View>(window->bounds());
    window->addSubview(screen);
    int backs = 0;
    auto back = std::make_shared<SwipeGestureRecognizer>();
    back->setDirection(SwipeRight);
    back->addTarget([&](GestureRecognizer& r) { backs += r.state() == GestureState::Ended; });
    screen->addGestureRecognizer(back);
    rows->editable = [](const IndexPath& path) { return path[1] != 3; };
    build();
    screen->addSubview(table);

    ASSERT_TRUE(driver->swipe(cell({0, 2}), SwipeRight));
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(cell({0, 2}).showingDeleteConfirmation());
    ASSERT_TRUE(driver->swipe(cell({0, 3}), SwipeLeft));
    EXPECT_FALSE(cell({0, 3}).showingDeleteConfirmation());
    ASSERT_TRUE(driver->swipe(cell({0, 2}), SwipeLeft));
    EXPECT_TRUE(cell({0, 2}).showingDeleteConfirmation());
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_TRUE(log->heard.empty());
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Delete")));
    EXPECT_EQ(rows->heard, (std::vector<std::string>{"delete 0.2"}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"Row 0", "Row 1", "Row 3", "Row 4"}));

    // A row whose delegate would insert offers nothing.
    log->editingStyle = [](const IndexPath&) { return TableViewCellEditingStyle::Insert; };
    ASSERT_TRUE(driver->swipe(cell({0, 1}), SwipeLeft));
    EXPECT_FALSE(cell({0, 1}).showingDeleteConfirmation());
}

TEST_F(TableEditingTest, TheDetailDisclosureButtonReachesTheDelegateAndOtherAccessoriesSelect) {
    rows->accessory = TableViewCellAccessoryType::DetailDisclosureButton;
    build();
    View* button = part(cell({0, 2}), "More Info");
    ASSERT_TRUE(button);
    ASSERT_TRUE(driver->tap(*button));
    EXPECT_EQ(log->heard, (std::vector<std::string>{"accessory 0.2"}));
    EXPECT_FALSE(table->indexPathForSelectedRow());

    rows->accessory = TableViewCellAccessoryType::DisclosureIndicator;
    table->reloadData();
    View* chevron = part(cell({0, 2}), "Disclosure");
    ASSERT_TRUE(chevron);
    Point at = chevron->convertPointTo({5, 7}, nullptr);
    window->touchDown(1, at);
    window->touchUp(1, at);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_EQ(part(cell({0, 3}), "Checkmark"), nullptr);
}

}  // namespace
}  // namespace hv
