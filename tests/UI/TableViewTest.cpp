#include "Platform/Foundation/Log.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/StringDrawing.h"
#include "Platform/UI/TableSectionIndexView.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/ViewRenderer.h"
#include "Platform/UI/ViewTreeDump.h"
#include "TableTestSupport.h"

namespace hv {
namespace {

using TableViewTest = TableTest;

// Two sections (three rows titled "A", two rows titled "B") in each shape
// a table takes: where rows and headers lie, and which row a point meets.
TEST_F(TableViewTest, RowsAndHeadersLieWhereTheirHeightsPutThem) {
    struct Case {
        const char* what;
        TableViewStyle style;
        std::function<double(const IndexPath&)> rowHeight;
        double headerHeight;
        Rect secondRow;        // 0.1
        Rect secondHeader;     // of section 1
        double contentHeight;
        double probe;
        std::optional<IndexPath> probed;
    };
    auto ownHeights = [](const IndexPath& path) { return 30.0 + 20 * path[1]; };
    const Case cases[] = {
        {"plain, fixed heights", TableViewStyle::Plain, nullptr, -1, {0, 66, 1024, 44}, {0, 154, 1024, 22}, 264, 177,
         IndexPath{1, 0}},
        {"plain, header row edge", TableViewStyle::Plain, nullptr, -1, {0, 66, 1024, 44}, {0, 154, 1024, 22}, 264, 160,
         std::nullopt},
        {"plain, own heights", TableViewStyle::Plain, ownHeights, -1, {0, 52, 1024, 50}, {0, 172, 1024, 22}, 274, 121,
         IndexPath{0, 2}},
        {"plain, taller headers", TableViewStyle::Plain, nullptr, 40, {0, 84, 1024, 44}, {0, 172, 1024, 40}, 300, 300,
         std::nullopt},
        {"grouped", TableViewStyle::Grouped, nullptr, -1, {45, 76, 934, 44}, {0, 174, 1024, 22}, 294, 200,
         IndexPath{1, 0}},
    };
    rows = Rows::lettered(2, 3);
    rows->sections[1].pop_back();
    for (const Case& c : cases) {
        log->rowHeight = c.rowHeight;
        log->headerHeight = c.headerHeight;
        build(c.style);
        EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), c.secondRow) << c.what;
        EXPECT_EQ(table->rectForHeaderInSection(1), c.secondHeader) << c.what;
        EXPECT_EQ(table->contentSize().height, c.contentHeight) << c.what;
        EXPECT_EQ(table->rectForSection(1).maxY(), table->rectForRowAtIndexPath({1, 1}).maxY()) << c.what;
        EXPECT_EQ(table->indexPathForRowAtPoint({500, c.probe}), c.probed) << c.what;
        EXPECT_EQ(table->indexPathsForVisibleRows().size(), 5u) << c.what;
        EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->frame(), c.secondRow) << c.what;
    }
    EXPECT_EQ(table->rectForRowAtIndexPath({2, 0}), Rect{});
    EXPECT_FALSE(table->indexPathForRowAtPoint({10, 5000}));
}

// A reload asks each height once, and only of a delegate that has heights.
TEST_F(TableViewTest, HeightsAreAskedOncePerRowAtEachReloadOnlyWhenTheDelegateHasThem) {
    rows = Rows::plain(1000);
    build();
    EXPECT_EQ(log->heightsAsked, 0);
    log->rowHeight = [](const IndexPath& path) { return path[1] % 2 ? 60.0 : 30.0; };
    table->reloadData();
    EXPECT_EQ(log->heightsAsked, 1000);
    EXPECT_EQ(table->contentSize().height, 500 * 90);
    EXPECT_EQ(table->indexPathForRowAtPoint({0, 90 * 250 + 31}), (IndexPath{0, 501}));
    table->setContentOffset({0, 90 * 400});
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 800}));
    EXPECT_EQ(log->heightsAsked, 1000);
}

// An update block without changes asks the heights again and lays the
// rows in view out anew, as rows whose content grew need.
TEST_F(TableViewTest, AnEmptyUpdateBlockLaysTheVisibleRowsOutAgain) {
    rows = Rows::plain(100);
    double height = 40;
    log->rowHeight = [&](const IndexPath&) { return height; };
    build();
    window->layoutIfNeeded();
    size_t shown = table->visibleCells().size();
    height = 80;
    table->beginUpdates();
    table->endUpdates();
    EXPECT_EQ(table->contentSize().height, 100 * 80);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->frame(), (Rect{0, 240, table->bounds().width(), 80}));
    EXPECT_LT(table->visibleCells().size(), shown);
    // The index's least row count changes while the table is shown.
    rows = Rows::lettered(26, 1);
    log->rowHeight = nullptr;
    build();
    table->setSectionIndexMinimumDisplayRowCount(27);
    window->layoutIfNeeded();
    EXPECT_FALSE(table->showsSectionIndex());
    table->setSectionIndexMinimumDisplayRowCount(26 / 4);
    window->layoutIfNeeded();
    EXPECT_TRUE(table->showsSectionIndex());
}

TEST_F(TableViewTest, ScrollingToARowPutsItWhereThePositionSaysUnderTheInsetAndThePinnedHeader) {
    rows = Rows::lettered(5, 20);
    build();
    table->setContentInset({64, 0, 0, 0});
    // Section 2's row 5: 2 headers and 45 rows above, its own header, then 5 rows.
    double rowTop = 3 * 22 + 45 * 44;
    struct Case {
        TableViewScrollPosition position;
        double from;
        double offset;
    };
    const Case cases[] = {
        {TableViewScrollPosition::Top, 0, rowTop - 64 - 22},
        {TableViewScrollPosition::Middle, 0, rowTop + 22 - (64 + 768) / 2.0},
        {TableViewScrollPosition::Bottom, 0, rowTop + 44 - 768},
        {TableViewScrollPosition::None, 0, rowTop + 44 - 768},
        {TableViewScrollPosition::None, 5000, rowTop - 64 - 22},
        {TableViewScrollPosition::None, rowTop - 300, rowTop - 300},
    };
    for (const Case& c : cases) {
        table->setContentOffset({0, c.from});
        table->scrollToRowAtIndexPath({2, 5}, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.offset) << int(c.position) << " from " << c.from;
    }
    table->scrollToRowAtIndexPath({2, 5}, TableViewScrollPosition::Top, true);
    advance(0.15);
    EXPECT_NE(table->contentOffset().y, rowTop - 86);
    advance(0.2);
    EXPECT_EQ(table->contentOffset().y, rowTop - 86);
}

// The header of the section at the top stays there (under the inset) while
// its rows pass under it, until the next header pushes it up.
TEST_F(TableViewTest, ThePlainHeaderOfTheTopSectionStaysPinnedUntilTheNextPushesItUp) {
    rows = Rows::lettered(10, 10);
    rows->index.clear();
    build();
    table->setContentInset({30, 0, 0, 0});
    double sectionTwo = table->rectForSection(2).minY();
    table->setContentOffset({0, sectionTwo + 100});
    View* header = table->headerViewForSection(2);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame(), (Rect{0, sectionTwo + 130, 1024, 22}));
    EXPECT_EQ(header->displayedText(), "C");
    auto order = [&](const View* view) {
        auto& subs = table->subviews();
        return std::find_if(subs.begin(), subs.end(), [&](auto& s) { return s.get() == view; }) - subs.begin();
    };
    for (TableViewCell* row : table->visibleCells()) EXPECT_LT(order(row), order(header));
    table->setContentOffset({0, table->rectForSection(3).minY() - 30 - 10});
    EXPECT_EQ(header->frame().minY(), table->rectForSection(2).maxY() - 22);
    // Far away, a header leaves the table.
    std::weak_ptr<View> left = header->shared_from_this();
    table->setContentOffset({0, table->rectForSection(8).minY()});
    EXPECT_FALSE(table->headerViewForSection(2));
    EXPECT_FALSE(left.lock() && left.lock()->superview());

    build(TableViewStyle::Grouped);
    table->setContentOffset({0, table->rectForSection(2).minY() + 100});
    EXPECT_FALSE(table->headerViewForSection(2));
}

TEST_F(TableViewTest, TheBackgroundViewFillsTheVisibleBoundsBehindTheRows) {
    rows = Rows::plain(100);
    build();
    auto background = std::make_shared<View>();
    table->setBackgroundView(background);
    table->setContentOffset({0, 500});
    EXPECT_EQ(background->frame(), (Rect{0, 500, 1024, 768}));
    EXPECT_EQ(table->subviews().front(), background);
    table->setContentOffset({0, 1500});
    EXPECT_EQ(background->frame(), (Rect{0, 1500, 1024, 768}));
    EXPECT_EQ(table->subviews().front(), background);
    table->setBackgroundView(nullptr);
    EXPECT_FALSE(background->superview());
}

// Scrolled end to end by drags and index jumps, 10,000 rows of two kinds
// make no more cells than were ever in view at once, plus one per kind.
TEST_F(TableViewTest, ScrollingTenThousandRowsMakesNoMoreCellsThanFitPlusOnePerIdentifier) {
    rows = Rows::lettered(20, 500);
    rows->twoKinds = true;
    build();
    table->setSectionIndexMinimumDisplayRowCount(20);
    window->layoutIfNeeded();
    ASSERT_TRUE(driver->scrollBy(*table, table->contentSize().height));
    EXPECT_EQ(table->contentOffset().y, table->contentSize().height - 768);
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{19, 499}));
    for (const char* title : {"C", "Q", "A", "T", "J"}) ASSERT_TRUE(driver->touchIndexTitle(*table, title));
    ASSERT_TRUE(driver->scrollBy(*table, -5000));
    EXPECT_GE(log->mostVisible, 18u);
    EXPECT_LE(rows->cellsMade, int(log->mostVisible) + 2);
    EXPECT_GT(rows->cellsAsked, 10000);
    EXPECT_EQ(table->visibleCells().size(), table->indexPathsForVisibleRows().size());
}

// The index shows from the minimum number of rows on, and a touch on a
// title puts its section at the top, its header pinned there.
TEST_F(TableViewTest, TheIndexShowsFromItsMinimumRowsAndATouchOnATitleJumpsToItsSection) {
    for (int rowCount : {25, 26}) {
        rows = Rows::lettered(26, 0);
        for (int r = 0; r < rowCount; ++r) rows->sections[size_t(r)].push_back("Row " + std::to_string(r));
        build();
        table->setSectionIndexMinimumDisplayRowCount(26);
        window->layoutIfNeeded();
        EXPECT_EQ(table->showsSectionIndex(), rowCount == 26) << rowCount;
        EXPECT_EQ(driver->touchIndexTitle(*table, "M"), rowCount == 26) << rowCount;
    }
    EXPECT_EQ(table->contentOffset().y, table->rectForSection(12).minY());
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{12, 0}));
    EXPECT_EQ(table->headerViewForSection(12)->frame().minY(), table->contentOffset().y);
    // The headers leave the index's strip free, as the rows' content does.
    for (View* header : {table->headerViewForSection(12), table->headerViewForSection(13)}) {
        ASSERT_TRUE(header);
        EXPECT_EQ(header->frame().maxX(), table->bounds().maxX() - TableSectionIndexView::kWidth);
        EXPECT_EQ(header->frame().minX(), 0);
    }
    EXPECT_FALSE(driver->touchIndexTitle(*table, "Ä"));
    EXPECT_EQ(driver->problem(), "no index title \"Ä\"");
    // Dragging along the index jumps through the titles it passes.
    Rect a = table->rectForSectionIndexTitle("A"), d = table->rectForSectionIndexTitle("D");
    Point start = table->convertPointTo({a.midX(), a.midY()}, nullptr);
    window->touchDown(1, start);
    EXPECT_EQ(table->contentOffset().y, 0);
    window->touchMove(1, {start.x, start.y + d.midY() - a.midY()});
    window->touchUp(1, {start.x, start.y + d.midY() - a.midY()});
    EXPECT_EQ(table->contentOffset().y, table->rectForSection(3).minY());
    EXPECT_TRUE(table->touchSectionIndexTitle("Z"));
    EXPECT_EQ(table->contentOffset().y, table->contentSize().height - 768);
}

// An index of more titles than its height has lines for (a playlist of
// 10,000 tracks in sections of 25) draws as many as fit, none over another,
// and a touch still reaches every title.
TEST_F(TableViewTest, AnIndexOfMoreTitlesThanLinesDrawsThemApartAndReachesEveryOne) {
    rows = std::make_shared<Rows>();
    for (int s = 0; s < 400; ++s) {
        std::string title = std::to_string(s * 25 + 1);
        rows->titles.push_back(title);
        rows->index.push_back(title);
        rows->sections.push_back({"Track " + title});
    }
    build();
    ViewRenderer::renderToImage(*table);
    const View* index = nullptr;
    for (const auto& subview : table->subviews())
        if (subview->className() == "TableSectionIndexView") index = subview.get();
    ASSERT_TRUE(index);
    const std::vector<DrawnString>& drawn = index->drawnStrings();
    ASSERT_GT(drawn.size(), 30u);
    EXPECT_LT(drawn.size(), 60u);
    EXPECT_EQ(drawn.front().text, "1");
    for (size_t i = 1; i < drawn.size(); ++i)
        EXPECT_GE(drawn[i].rect.minY(), drawn[i - 1].rect.maxY()) << drawn[i].text;
    EXPECT_TRUE(driver->touchIndexTitle(*table, "9976"));
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{399, 0}));
}

// Rows come and go with their animation: at once, or over 0.3 s while the
// rows below close the gap or make room, the leaving cell recycled at the end.
TEST_F(TableViewTest, InsertedDeletedAndReloadedRowsComeAndGoWithTheirAnimation) {
    for (auto animation : {TableViewRowAnimation::None, TableViewRowAnimation::Fade, TableViewRowAnimation::Left}) {
        bool animated = animation != TableViewRowAnimation::None;
        rows = Rows::plain(5);
        build();
        std::shared_ptr<View> leaving = cell({0, 1}).shared_from_this();
        TableViewCell* below = &cell({0, 2});
        rows->sections[0].erase(rows->sections[0].begin() + 1);
        table->deleteRowsAtIndexPaths({{0, 1}}, animation);
        EXPECT_EQ(texts(), (std::vector<std::string>{"Row 0", "Row 2", "Row 3", "Row 4"})) << int(animation);
        EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), below);
        EXPECT_EQ(below->frame().minY(), 44);
        EXPECT_EQ(leaving->superview() != nullptr, animated) << int(animation);
        advance(0.15);
        if (animated) {
            EXPECT_GT(below->presentationFrame().minY(), 44) << int(animation);
            EXPECT_LT(below->presentationFrame().minY(), 88) << int(animation);
            bool slides = animation == TableViewRowAnimation::Left;
            EXPECT_EQ(leaving->presentationFrame().minX() < 0, slides) << int(animation);
            EXPECT_EQ(leaving->presentationAlpha() < 1, !slides) << int(animation);
        }
        advance(0.2);
        EXPECT_FALSE(leaving->superview()) << int(animation);
        EXPECT_EQ(below->presentationFrame().minY(), 44);
        EXPECT_EQ(table->dequeueReusableCellWithIdentifier("row"), leaving) << int(animation);

        rows->sections[0].insert(rows->sections[0].begin(), "First");
        table->insertRowsAtIndexPaths({{0, 0}}, animation);
        TableViewCell& inserted = cell({0, 0});
        EXPECT_EQ(inserted.displayedText(), "First");
        EXPECT_EQ(inserted.presentationAlpha() < 1, animation == TableViewRowAnimation::Fade) << int(animation);
        EXPECT_EQ(inserted.presentationFrame().minX() < 0, animation == TableViewRowAnimation::Left) << int(animation);
        advance(0.35);
        EXPECT_EQ(inserted.presentationFrame(), (Rect{0, 0, 1024, 44}));

        rows->sections[0][2] = "Changed";
        table->reloadRowsAtIndexPaths({{0, 2}}, animation);
        EXPECT_EQ(cell({0, 2}).displayedText(), "Changed");
        advance(0.35);
        EXPECT_EQ(texts(), (std::vector<std::string>{"First", "Row 0", "Changed", "Row 3", "Row 4"}));
    }
}

// Changes taken together name deleted rows as they were and inserted rows
// as they will be; changes that do not match the data source reload it all.
TEST_F(TableViewTest, ChangesBetweenBeginAndEndAreTakenTogetherAndMismatchesReloadEverything) {
    rows = Rows::plain(6);
    build();
    table->selectRowAtIndexPath(IndexPath{0, 4}, false, TableViewScrollPosition::None);
    rows->sections[0] = {"Row 0", "New A", "Row 2", "Row 4", "New B", "Row 5"};
    table->beginUpdates();
    table->deleteRowsAtIndexPaths({{0, 3}, {0, 1}}, TableViewRowAnimation::Fade);
    table->insertRowsAtIndexPaths({{0, 4}, {0, 1}}, TableViewRowAnimation::Fade);
    EXPECT_EQ(texts().size(), 6u);
    EXPECT_EQ(cell({0, 1}).displayedText(), "Row 1");
    table->endUpdates();
    EXPECT_EQ(texts(), rows->sections[0]);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    EXPECT_TRUE(cell({0, 3}).isSelected());
    advance(0.35);

    LogCapture logged;
    table->insertRowsAtIndexPaths({{0, 2}}, TableViewRowAnimation::None);
    EXPECT_TRUE(logged.contains("section 0 has 6 rows, not the 7 the changes make; reloading every row"))
        << testing::PrintToString(logged.lines());
    EXPECT_EQ(texts(), rows->sections[0]);
    table->deleteRowsAtIndexPaths({{0, 9}}, TableViewRowAnimation::None);
    EXPECT_TRUE(logged.contains("no row 0.9 to delete"));
}

TEST_F(TableViewTest, ATapSelectsARowTellingTheDelegateAndASecondTapDoesNotDeselect) {
    build();
    ASSERT_TRUE(driver->tap(*driver->findByText("Row 1")));
    EXPECT_EQ(log->heard, (std::vector<std::string>{"will select 0.1", "selected 0.1"}));
    EXPECT_TRUE(cell({0, 1}).isSelected());
    EXPECT_TRUE(cell({0, 1}).textLabel().isHighlighted());
    log->heard.clear();
    ASSERT_TRUE(driver->tap(cell({0, 1})));
    ASSERT_TRUE(driver->tap(cell({0, 3})));
    EXPECT_EQ(log->heard, (std::vector<std::string>{"will select 0.1", "selected 0.1", "will select 0.3",
                                                     "deselected 0.1", "selected 0.3"}));
    EXPECT_FALSE(cell({0, 1}).isSelected());

    // The delegate may redirect the selection, or refuse it.
    log->heard.clear();
    log->willSelect = [](const IndexPath& path) -> std::optional<IndexPath> {
        if (path[1] == 4) return std::nullopt;
        return IndexPath{0, 0};
    };
    ASSERT_TRUE(driver->tap(cell({0, 4})));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    ASSERT_TRUE(driver->tap(cell({0, 2})));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 0}));
    EXPECT_TRUE(cell({0, 0}).isSelected());
    EXPECT_FALSE(cell({0, 2}).isSelected());

    // Selecting and deselecting in code tells the delegate nothing; an
    // animated deselection fades.
    log->heard.clear();
    table->selectRowAtIndexPath(IndexPath{0, 2}, false, TableViewScrollPosition::None);
    EXPECT_TRUE(cell({0, 2}).isSelected());
    EXPECT_FALSE(cell({0, 0}).isSelected());
    table->deselectRowAtIndexPath({0, 2}, true);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    View* selection = cell({0, 2}).subviews().front().get();
    EXPECT_EQ(selection->className(), "TableCellSelectionView");
    advance(0.15);
    EXPECT_GT(selection->presentationAlpha(), 0);
    EXPECT_LT(selection->presentationAlpha(), 1);
    advance(0.3);
    EXPECT_FALSE(selection->superview());
    EXPECT_TRUE(log->heard.empty());

    table->setAllowsSelection(false);
    ASSERT_TRUE(driver->tap(cell({0, 1})));
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(TableViewTest, RowsAreSelectedWhileEditingOnlyWhenTheTableAllowsIt) {
    build();
    table->setEditing(true, false);
    for (bool allows : {false, true}) {
        table->setAllowsSelectionDuringEditing(allows);
        ASSERT_TRUE(driver->tap(*driver->findByText("Row 2")));
        EXPECT_EQ(table->indexPathForSelectedRow().has_value(), allows) << allows;
    }
}

// The finger that goes down on a row highlights it; once it drags the list
// the scroll view's pan takes the touch, and the row neither stays
// highlighted nor is selected.
TEST_F(TableViewTest, ADragThatBecomesAScrollTakesTheHighlightAwayAndSelectsNothing) {
    rows = Rows::plain(100);
    build();
    Point start = cell({0, 5}).convertPointTo({300, 20}, nullptr);
    window->touchDown(1, start);
    EXPECT_TRUE(cell({0, 5}).isHighlighted());
    EXPECT_TRUE(cell({0, 5}).textLabel().isHighlighted());
    window->touchMove(1, {start.x, start.y - 6});
    EXPECT_TRUE(cell({0, 5}).isHighlighted());
    window->touchMove(1, {start.x, start.y - 60});
    EXPECT_FALSE(cell({0, 5}).isHighlighted());
    window->touchUp(1, {start.x, start.y - 60});
    EXPECT_EQ(table->contentOffset().y, 60);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_TRUE(log->heard.empty());
}

// Once its data source and delegate are gone the table asks them nothing:
// it shows no rows, and scrolling and touching it do nothing.
TEST_F(TableViewTest, ADataSourceAndDelegateThatWentAreNotAsked) {
    rows = Rows::plain(100);
    build();
    EXPECT_EQ(table->visibleCells().size(), 18u);
    std::weak_ptr<Rows> gone = rows;
    rows.reset();
    log.reset();
    ASSERT_TRUE(gone.expired());
    table->setContentOffset({0, 2000});
    EXPECT_TRUE(table->visibleCells().empty());
    table->setContentOffset({0, 0});
    window->touchDown(1, {300, 100});
    window->touchUp(1, {300, 100});
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_EQ(table->contentSize().height, 0);
}

// The tree dump shows a table's rows in view under their sections, each
// with the colour behind it, its index and where it is scrolled to, so a
// script can read them and tell where they are in the window.
TEST_F(TableViewTest, TheTreeDumpListsTheRowsInViewUnderTheirSectionsWithTheirColours) {
    rows = Rows::lettered(3, 2);
    log->alternate = true;
    build(TableViewStyle::Plain, {0, 0, 400, 150});
    table->setContentOffset({0, 50});
    table->layoutIfNeeded();
    std::string dump = dumpTree(*table);
    EXPECT_EQ(dump,
              "TableView (0 0 400 150) scrolled 0,50\n"
              "  index: A B C\n"
              "  section 0 \"A\"\n"
              "    TableViewCell \"A 0\" (0 22 400 44) bg 255,255,255\n"
              "      View (0 0 370 43)\n"
              "        Label \"A 0\" (10 0 350 43)\n"
              "    TableViewCell \"A 1\" (0 66 400 44) bg 243,247,252\n"
              "      View (0 0 370 43)\n"
              "        Label \"A 1\" (10 0 350 43)\n"
              "  section 1 \"B\"\n"
              "    TableViewCell \"B 0\" (0 132 400 44) bg 255,255,255\n"
              "      View (0 0 370 43)\n"
              "        Label \"B 0\" (10 0 350 43)\n"
              "    TableViewCell \"B 1\" (0 176 400 44) bg 243,247,252\n"
              "      View (0 0 370 43)\n"
              "        Label \"B 1\" (10 0 350 43)\n");
}

// The pixels of a list: a grey line between rows, a blue row under the
// finger, dark index letters at the right edge.
TEST_F(TableViewTest, SeparatorsTheHighlightedRowAndTheIndexShowInThePixels) {
    rows = Rows::lettered(26, 3);
    build(TableViewStyle::Plain, {0, 0, 400, 500});
    window->touchDown(1, cell({0, 1}).convertPointTo({200, 10}, nullptr));
    auto image = ViewRenderer::renderToImage(*table);
    std::string out = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/table.png";
    ASSERT_TRUE(image->writePNG(out));
    // Row 0 from 22 to 66: its last point is the separator.
    expectColorNear(image->pixel(200, 65), Color::rgb255(224, 224, 224));
    expectColorNear(image->pixel(200, 64), Color::whiteColor());
    Color highlighted = image->pixel(300, 80);
    EXPECT_LT(highlighted.red, 0.1) << highlighted.description();
    EXPECT_GT(highlighted.blue, 0.85) << highlighted.description();
    Rect m = table->rectForSectionIndexTitle("M");
    ASSERT_FALSE(m.isEmpty());
    double darkest = 1;
    for (int y = int(m.minY()); y < int(m.maxY()); ++y) {
        for (int x = int(m.minX()); x < int(m.maxX()); ++x) darkest = std::min(darkest, image->pixel(x, y).green);
    }
    EXPECT_LT(darkest, 0.5);
    window->touchUp(1, cell({0, 1}).convertPointTo({200, 10}, nullptr));
}

// The two styles of cell: a default cell's text after its image, a
// value-1 cell's detail right-aligned at the right; the accessory and the
// indentation narrow the content.
TEST_F(TableViewTest, CellsLayTheirLabelsAndPartsOut) {
    auto image = std::make_shared<DrawableImage>(std::make_shared<Image>(30, 30, std::vector<uint8_t>(30 * 30 * 4, 255)));
    struct Case {
        const char* what;
        TableViewCellStyle style;
        std::function<void(TableViewCell&)> set;
        Rect content;
        Rect text;
    };
    const Case cases[] = {
        {"default", TableViewCellStyle::Default, [](TableViewCell&) {}, {0, 0, 320, 44}, {10, 0, 300, 44}},
        {"default with image", TableViewCellStyle::Default, [&](TableViewCell& c) { c.imageView().setImage(image); },
         {0, 0, 320, 44}, {50, 0, 260, 44}},
        {"disclosure", TableViewCellStyle::Default,
         [](TableViewCell& c) { c.setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator); },
         {0, 0, 300, 44}, {10, 0, 280, 44}},
        {"detail button", TableViewCellStyle::Default,
         [](TableViewCell& c) { c.setAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton); },
         {0, 0, 281, 44}, {10, 0, 261, 44}},
        {"indented twice", TableViewCellStyle::Default, [](TableViewCell& c) { c.setIndentationLevel(2); },
         {20, 0, 300, 44}, {10, 0, 280, 44}},
    };
    for (const Case& c : cases) {
        auto made = std::make_shared<TableViewCell>(c.style, "cell");
        made->setFrame({0, 0, 320, 44});
        made->textLabel().setText("Song");
        c.set(*made);
        made->layoutIfNeeded();
        EXPECT_EQ(made->contentView().frame(), c.content) << c.what;
        EXPECT_EQ(made->textLabel().frame(), c.text) << c.what;
        EXPECT_EQ(made->displayedText(), "Song");
    }
    auto value1 = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "cell");
    value1->setFrame({0, 0, 320, 44});
    value1->textLabel().setText("Song");
    value1->detailTextLabel()->setText("3:25");
    value1->layoutIfNeeded();
    Rect detail = value1->detailTextLabel()->frame();
    EXPECT_EQ(detail.maxX(), 310);
    EXPECT_EQ(detail.width(), value1->detailTextLabel()->sizeThatFits({}).width);
    EXPECT_EQ(value1->textLabel().frame(), (Rect{10, 0, detail.minX() - 20, 44}));
    EXPECT_EQ(value1->detailTextLabel()->textAlignment(), TextAlignment::Right);
}

// A slot kept for the image puts every row's text at the same place: after
// an empty slot, a narrower image centred in it, or a wider one scaled
// down into it.
TEST_F(TableViewTest, AnImageSlotLinesTheTextsUpWhateverTheImage) {
    auto square = [](int width, int height) {
        return std::make_shared<DrawableImage>(
            std::make_shared<Image>(width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 255)));
    };
    struct Case {
        const char* what;
        std::shared_ptr<DrawableImage> image;
        Rect imageFrame;
    };
    const Case cases[] = {
        {"no image", nullptr, {}},
        {"the slot's width", square(30, 30), {10, 7, 30, 30}},
        {"narrower", square(20, 16), {15, 14, 20, 16}},
        {"wider", square(60, 40), {10, 12, 30, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto made = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "cell");
        made->setFrame({0, 0, 320, 44});
        made->textLabel().setText("Song");
        made->setImageSlotWidth(30);
        made->imageView().setImage(c.image);
        made->layoutIfNeeded();
        EXPECT_EQ(made->textLabel().frame(), (Rect{50, 0, 260, 44}));
        if (c.image) {
            EXPECT_EQ(made->imageView().frame(), c.imageFrame);
        }
    }
}

// A header view above the first section: the sections move down by its
// height, it takes the table's width, scrolls away with the rows, and a
// change of its height (set again) moves them again; taking it away gives
// the room back.
TEST_F(TableViewTest, TheTableHeaderViewSitsAboveTheFirstSectionAndScrollsWithTheRows) {
    rows = Rows::lettered(2, 3);
    build(TableViewStyle::Plain, {0, 0, 400, 300});
    double plainHeight = table->contentSize().height;
    auto header = std::make_shared<Label>(Rect{0, 0, 10, 60});
    header->setText("Header");
    table->setTableHeaderView(header);
    table->layoutIfNeeded();
    EXPECT_EQ(header->frame(), (Rect{0, 0, 400, 60}));
    EXPECT_EQ(table->rectForHeaderInSection(0), (Rect{0, 60, 400, 22}));
    EXPECT_EQ(cell({0, 0}).frame(), (Rect{0, 82, 400, 44}));
    EXPECT_EQ(table->contentSize().height, plainHeight + 60);
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 30}), std::nullopt);
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 90}), (IndexPath{0, 0}));
    EXPECT_NE(dumpTree(*table).find("  Label \"Header\" (0 0 400 60)\n  section 0 \"A\""), std::string::npos)
        << dumpTree(*table);

    table->setContentOffset({0, 100});
    table->layoutIfNeeded();
    EXPECT_EQ(header->frame().minY(), 0) << "it scrolls with the content";
    EXPECT_FALSE(header->frame().intersects(table->bounds()));

    header->setFrame({0, 0, 400, 20});
    table->setTableHeaderView(header);
    table->layoutIfNeeded();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).minY(), 42);
    table->setTableHeaderView(nullptr);
    table->layoutIfNeeded();
    EXPECT_EQ(header->superview(), nullptr);
    EXPECT_EQ(table->contentSize().height, plainHeight);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).minY(), 22);
}

// The subtitle style: a bold title over a smaller grey detail line, the
// pair centred in the row, after the image; without detail text the title
// is centred alone.
TEST_F(TableViewTest, ASubtitleCellStacksItsTitleOverASmallerGreyDetail) {
    auto image = std::make_shared<DrawableImage>(std::make_shared<Image>(30, 30, std::vector<uint8_t>(30 * 30 * 4, 255)));
    auto made = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "cell");
    made->setFrame({0, 0, 320, 60});
    ASSERT_TRUE(made->detailTextLabel());
    made->textLabel().setText("Study in A");
    made->detailTextLabel()->setText("Sine Studies");
    made->imageView().setImage(image);
    made->layoutIfNeeded();
    Rect title = made->textLabel().frame(), detail = made->detailTextLabel()->frame();
    EXPECT_EQ(title.minX(), 50);
    EXPECT_EQ(detail.minX(), 50);
    EXPECT_EQ(detail.minY(), title.maxY());
    EXPECT_NEAR(title.minY(), 60 - detail.maxY(), 0.01) << "centred";
    EXPECT_LT(made->detailTextLabel()->font()->pointSize(), made->textLabel().font()->pointSize());
    EXPECT_TRUE(made->textLabel().font()->isBold());
    EXPECT_EQ(made->detailTextLabel()->textColor(), Color::rgb255(128, 128, 128));

    made->detailTextLabel()->setText("");
    made->setNeedsLayout();
    made->layoutIfNeeded();
    EXPECT_NEAR(made->textLabel().frame().midY(), 30, 0.01);
}

// A view with a highlighted look, at any depth in the content: it shows
// highlighted while the row is highlighted or selected, and plain after.
class HighlightProbe : public View, public Highlightable {
public:
    bool isHighlighted() const override { return highlighted; }
    void setHighlighted(bool on) override { highlighted = on; }
    bool highlighted = false;
};

TEST_F(TableViewTest, ARowsHighlightReachesTheViewsInItsContentAndLeavesWithIt) {
    log->heard.clear();
    build(TableViewStyle::Plain, {0, 0, 400, 300});
    TableViewCell& row = cell({0, 1});
    auto label = std::make_shared<Label>(Rect{200, 5, 50, 20});
    auto icon = std::make_shared<ImageView>(Rect{260, 5, 20, 20});
    auto holder = std::make_shared<View>(Rect{300, 0, 40, 40});
    auto probe = std::make_shared<HighlightProbe>();
    holder->addSubview(probe);
    for (auto& view : {std::shared_ptr<View>(label), std::shared_ptr<View>(icon), holder}) {
        row.contentView().addSubview(view);
    }
    auto shown = [&] {
        return std::vector<bool>{row.textLabel().isHighlighted(), label->isHighlighted(), icon->isHighlighted(),
                                 probe->highlighted};
    };
    const std::vector<bool> none(4, false), all(4, true);
    Point finger = row.convertPointTo({100, 20}, nullptr);
    window->touchDown(1, finger);
    EXPECT_EQ(shown(), all) << "under the finger";
    window->touchUp(1, finger);
    EXPECT_EQ(shown(), all) << "selected";
    table->deselectRowAtIndexPath({0, 1}, false);
    EXPECT_EQ(shown(), none);
    row.setHighlighted(true, false);
    EXPECT_EQ(shown(), all);
    row.setHighlighted(false, false);
    EXPECT_EQ(shown(), none);
}

// An image view's highlighted image shows only while it is highlighted.
TEST_F(TableViewTest, AnImageViewDrawsItsHighlightedImageWhileHighlighted) {
    auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 4 * 4; ++i) pixels.insert(pixels.end(), {r, g, b, 255});
        return std::make_shared<DrawableImage>(std::make_shared<Image>(4, 4, pixels));
    };
    ImageView view(Rect{0, 0, 4, 4});
    view.setImage(solid(255, 0, 0));
    view.setHighlightedImage(solid(0, 0, 255));
    expectColorNear(ViewRenderer::renderToImage(view)->pixel(2, 2), Color::rgb255(255, 0, 0));
    view.setHighlighted(true);
    expectColorNear(ViewRenderer::renderToImage(view)->pixel(2, 2), Color::rgb255(0, 0, 255));
    view.setHighlighted(false);
    expectColorNear(ViewRenderer::renderToImage(view)->pixel(2, 2), Color::rgb255(255, 0, 0));
}

// A screen whose view is a table of the rows.
class TableScreen : public ViewController {
public:
    explicit TableScreen(std::shared_ptr<Rows> rows) : rows_(std::move(rows)) {}
    void loadView() override {
        auto table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
        table->setDataSource(rows_);
        setView(table);
    }

private:
    std::shared_ptr<Rows> rows_;
};

// The tree a script prints shows an open popover's table with its rows in
// view, as it shows any other table's.
TEST_F(TableViewTest, TheTreeListsTheRowsOfATableInAnOpenPopover) {
    auto anchor = std::make_shared<View>(Rect{10, 10, 200, 44});
    window->addSubview(anchor);
    PopoverController popover(std::make_shared<TableScreen>(Rows::plain(3)));
    popover.setPopoverContentSize({320, 200});
    popover.presentPopoverFromRect(anchor->bounds(), *anchor, PopoverArrowUp, true);
    window->layoutIfNeeded();
    std::string tree = dumpTree(*window);
    for (const char* row : {"Row 0", "Row 1", "Row 2"}) {
        EXPECT_NE(tree.find(std::string("  TableViewCell \"") + row + "\""), std::string::npos) << tree;
    }
    EXPECT_NE(tree.find("    section 0\n"), std::string::npos) << tree;
    popover.dismissPopoverAnimated(false);
    EXPECT_EQ(dumpTree(*window).find("Row 0"), std::string::npos);
}

}  // namespace
}  // namespace hv
