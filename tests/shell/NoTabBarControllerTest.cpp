#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/views/HVUISplitMenuMenuController.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TabBarControllerDelegate.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/Window.h"

namespace hv {
namespace {

class CountingController : public ViewController {
public:
    explicit CountingController(const std::string& title) { tabBarItem().title = title; }
    void viewWillAppear(bool animated) override { appearances.push_back(animated); }
    std::vector<bool> appearances;
};

class RecordingDelegate : public TabBarControllerDelegate {
public:
    void tabBarControllerDidSelectViewController(ViewController&, ViewController& selected) override {
        picks.push_back(&selected);
    }
    std::vector<ViewController*> picks;
};

// A container with three tabs on a portrait window.
class NoTabBarControllerTest : public testing::Test {
protected:
    void SetUp() override {
        Clock::install(clock);
        Screen::mainScreen().setOrientation(InterfaceOrientation::Portrait);
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        for (const char* title : {"Music", "Radio", "Settings"}) tabs.push_back(std::make_shared<CountingController>(title));
        container = std::make_shared<HVUINoTabBarController>();
        container->setDelegate(&delegate);
        container->viewWillAppear(false);
        window->addSubview(container->viewPointer());
        container->setViewControllers(asList(tabs));
        driver = std::make_unique<ViewDriver>(*window, [this](TimeInterval t) {
            clock->advance(t);
            RunLoop::main().drain();
        });
    }
    void TearDown() override {
        driver.reset();
        container.reset();
        window.reset();
        RunLoop::main().drain();
        Screen::mainScreen().setOrientation(InterfaceOrientation::LandscapeLeft);
        Clock::install(nullptr);
    }
    static std::vector<std::shared_ptr<ViewController>> asList(
        const std::vector<std::shared_ptr<CountingController>>& controllers) {
        return {controllers.begin(), controllers.end()};
    }
    // Sixty tabs, "Tab 0" to "Tab 59", more than the column shows.
    ScrollView& showManyTabs() {
        for (int index = 0; index < 60; ++index)
            many.push_back(std::make_shared<CountingController>("Tab " + std::to_string(index)));
        container->setViewControllers(asList(many));
        return dynamic_cast<ScrollView&>(container->menuController().view());
    }
    void tapRow(const std::string& title) {
        View* row = driver->findByLabel(title);
        ASSERT_NE(row, nullptr) << title;
        ASSERT_TRUE(driver->tap(*row)) << driver->problem();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Window> window;
    std::vector<std::shared_ptr<CountingController>> tabs;
    std::vector<std::shared_ptr<CountingController>> many;
    std::shared_ptr<HVUINoTabBarController> container;
    RecordingDelegate delegate;
    std::unique_ptr<ViewDriver> driver;
};

TEST_F(NoTabBarControllerTest, ANewListKeepsTheSelectionByIdentityElseIndexElseTheFirst) {
    container->setSelectedIndex(1);
    auto extra = std::make_shared<CountingController>("Extra");
    // The selected tab moved to the front: it stays selected there.
    container->setViewControllers({tabs[1], extra, tabs[0]});
    EXPECT_EQ(container->selectedIndex(), 0u);
    EXPECT_EQ(container->selectedViewController(), tabs[1].get());

    // Gone: the same index, when the list has it.
    container->setSelectedIndex(2);
    container->setViewControllers({tabs[1], extra, tabs[2]});
    EXPECT_EQ(container->selectedIndex(), 2u);
    EXPECT_EQ(container->shownViewController(), tabs[2].get());

    // Gone and the index past the end: the first tab.
    container->setViewControllers({extra});
    EXPECT_EQ(container->selectedViewController(), extra.get());
    EXPECT_EQ(container->menuController().selectedRow(), 0);

    container->setViewControllers({});
    EXPECT_EQ(container->selectedViewController(), nullptr);
    EXPECT_EQ(container->selectedIndex(), HVUINoTabBarController::kNotFound);
    EXPECT_NE(container->shownViewController(), nullptr);  // the placeholder
    EXPECT_EQ(container->shownOutsideTabs(), nullptr);
    // Tabs again: the placeholder gives way to the first.
    container->setViewControllers(asList(tabs));
    EXPECT_EQ(container->selectedViewController(), tabs[0].get());
}

// A tab's icon shows beside its title in the menu column.
TEST_F(NoTabBarControllerTest, ARowShowsItsTabsIcon) {
    auto icon = Image::imageNamed("barplay.png");
    ASSERT_TRUE(icon);
    tabs[1]->tabBarItem().image = icon;
    container->setViewControllers(asList(tabs));
    auto* radio = dynamic_cast<Button*>(driver->findByLabel("Radio"));
    auto* music = dynamic_cast<Button*>(driver->findByLabel("Music"));
    ASSERT_TRUE(radio && music);
    ASSERT_TRUE(radio->imageForState(StateNormal));
    EXPECT_EQ(radio->imageForState(StateNormal)->image(), icon);
    EXPECT_FALSE(music->imageForState(StateNormal));
}

TEST_F(NoTabBarControllerTest, TappingARowSelectsItsTabAndTellsTheDelegate) {
    tapRow("Radio");
    EXPECT_EQ(container->selectedIndex(), 1u);
    EXPECT_EQ(container->menuController().selectedRow(), 1);
    EXPECT_EQ(delegate.picks, std::vector<ViewController*>{tabs[1].get()});
    // Selecting in code tells nobody.
    container->setSelectedIndex(2);
    EXPECT_EQ(delegate.picks.size(), 1u);
    container->setSelectedIndex(3);
    EXPECT_EQ(container->selectedIndex(), 2u);
}

// More tabs than the column shows: the list scrolls, a row selected out of
// sight comes to the middle, and a tap reaches a row below the fold once the
// list is scrolled to it, as a person would.
TEST_F(NoTabBarControllerTest, ALongColumnScrollsToItsSelectedRowAndToARowTapped) {
    ScrollView& column = showManyTabs();
    const double shown = column.bounds().height();
    ASSERT_LT(shown, 60 * HVUISplitMenuMenuController::kRowHeight);
    EXPECT_EQ(column.contentSize().height, 60 * HVUISplitMenuMenuController::kRowHeight);

    container->setSelectedIndex(40);
    clock->advance(1);
    RunLoop::main().drain();
    EXPECT_DOUBLE_EQ(column.contentOffset().y + shown / 2, 40.5 * HVUISplitMenuMenuController::kRowHeight);

    container->setSelectedIndex(0);
    tapRow("Tab 59");
    EXPECT_EQ(container->selectedIndex(), 59u);
}

// A row clicked where it shows, in part at the column's edge, stays under
// the pointer, so a second click lands on it again.
TEST_F(NoTabBarControllerTest, ARowShowingEvenInPartIsSelectedWhereItIs) {
    ScrollView& column = showManyTabs();
    const double rowHeight = HVUISplitMenuMenuController::kRowHeight;
    const double shown = column.bounds().height();
    struct Case {
        int row;
        double offset;
    };
    // Cut at the top, wholly shown, cut at the bottom (more than half shows,
    // where a pointer would click).
    for (const Case& c :
         {Case{15, 15 * rowHeight + 15}, Case{17, 15 * rowHeight + 15}, Case{30, 30 * rowHeight + 25 - shown}}) {
        const std::string title = "Tab " + std::to_string(c.row);
        column.setContentOffset({0, c.offset});
        tapRow(title);
        clock->advance(1);
        RunLoop::main().drain();
        EXPECT_EQ(container->selectedViewController()->tabBarItem().title, title);
        EXPECT_DOUBLE_EQ(column.contentOffset().y, c.offset) << title;
    }
}

// A new list that moves the selected tab (the server's menu changed): the
// column shows it where it is now, not the place it had.
TEST_F(NoTabBarControllerTest, ANewListShowsTheSelectedTabWhereItMoved) {
    ScrollView& column = showManyTabs();
    container->setSelectedIndex(40);
    clock->advance(1);
    RunLoop::main().drain();
    column.setContentOffset({0, 0});
    auto moved = many;
    std::rotate(moved.begin() + 3, moved.begin() + 40, moved.begin() + 41);
    container->setViewControllers(asList(moved));
    clock->advance(1);
    RunLoop::main().drain();
    ASSERT_EQ(container->selectedIndex(), 3u);
    EXPECT_TRUE(column.bounds().contains(Point{10, 3.5 * HVUISplitMenuMenuController::kRowHeight}))
        << column.contentOffset().y;
}

// A row that shows, selected while the column still scrolls to an earlier
// selection, stops the column where it is rather than leave with it.
TEST_F(NoTabBarControllerTest, ARowShowingStopsAScrollToAnEarlierSelection) {
    ScrollView& column = showManyTabs();
    container->setSelectedIndex(40);
    clock->advance(0.1);
    RunLoop::main().drain();
    const double stopped = column.contentOffset().y;
    ASSERT_GT(stopped, 0);
    const int shownRow = int(stopped / HVUISplitMenuMenuController::kRowHeight) + 2;
    container->setSelectedIndex(size_t(shownRow));
    clock->advance(1);
    RunLoop::main().drain();
    EXPECT_DOUBLE_EQ(column.contentOffset().y, stopped);
}

// Each row reads as a list row inside the column: the icon in its slot at
// the left, however large it came, the title beside it and within the
// column, a long one cut short; every title starts at the same place.
TEST_F(NoTabBarControllerTest, ARowKeepsItsIconAndTitleApartAndInsideTheColumn) {
    auto square = [](int side) {
        return std::make_shared<Image>(side, side, std::vector<uint8_t>(size_t(side * side * 4), 255));
    };
    std::vector<std::shared_ptr<CountingController>> rows;
    for (const char* title : {"Music", "Classical Music by Conductor", "Radio"})
        rows.push_back(std::make_shared<CountingController>(title));
    rows[0]->tabBarItem().image = square(64);
    rows[1]->tabBarItem().image = square(16);
    container->setViewControllers(asList(rows));
    View& column = container->menuController().view();
    const double width = column.bounds().width();
    std::vector<double> titleStarts;
    for (auto& tab : rows) {
        const std::string& title = tab->tabBarItem().title;
        auto* row = dynamic_cast<Button*>(driver->findByLabel(title));
        ASSERT_NE(row, nullptr) << title;
        row->layoutIfNeeded();
        const Rect rowFrame = row->frame();
        const Rect label = row->titleLabel().convertRectTo(row->titleLabel().bounds(), &column);
        EXPECT_GT(label.minX(), 0) << title;
        EXPECT_LT(label.maxX(), width) << title;
        EXPECT_GE(label.minY(), rowFrame.minY()) << title;
        EXPECT_LE(label.maxY(), rowFrame.maxY()) << title;
        titleStarts.push_back(label.minX());
        if (!tab->tabBarItem().image) continue;
        const Rect icon = row->imageView().convertRectTo(row->imageView().bounds(), &column);
        EXPECT_GT(icon.minX(), 0) << title;
        EXPECT_LE(icon.maxX(), label.minX()) << title;
        EXPECT_GE(icon.minY(), rowFrame.minY()) << title;
        EXPECT_LE(icon.maxY(), rowFrame.maxY()) << title;
        EXPECT_GT(icon.width(), 0) << title;
    }
    EXPECT_EQ(titleStarts, std::vector<double>(3, titleStarts[0]));
}

TEST_F(NoTabBarControllerTest, ReTappingTheSelectedTabPopsToItsRootElseResendsTheAppearance) {
    auto root = std::make_shared<CountingController>("Root");
    auto navigation = std::make_shared<NavigationController>(root);
    navigation->tabBarItem().title = "Browse";
    container->setViewControllers({navigation, tabs[0]});
    tapRow("Browse");
    navigation->pushViewController(std::make_shared<ViewController>(), false);
    tapRow("Browse");
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    tapRow("Music");
    size_t before = tabs[0]->appearances.size();
    tapRow("Music");
    ASSERT_EQ(tabs[0]->appearances.size(), before + 1);
    EXPECT_FALSE(tabs[0]->appearances.back());
    EXPECT_EQ(delegate.picks.size(), 2u);  // a re-tap is no new pick
}

TEST_F(NoTabBarControllerTest, AScreenFromOutsideTheListIsShownWithNoRowSelected) {
    container->setSelectedIndex(2);
    auto outside = std::make_shared<ViewController>();
    container->setSelectedViewController(outside);
    EXPECT_EQ(container->shownViewController(), outside.get());
    EXPECT_EQ(container->selectedViewController(), nullptr);
    EXPECT_EQ(container->selectedIndex(), HVUINoTabBarController::kNotFound);
    EXPECT_EQ(container->menuController().selectedRow(), HVUISplitMenuMenuController::kNoRow);
    // Selecting the outside screen again, with nothing selected, changes nothing.
    container->setSelectedViewController(outside);
    EXPECT_EQ(container->shownViewController(), outside.get());
    container->setSelectedViewController(tabs[0]);
    EXPECT_EQ(container->menuController().selectedRow(), 0);

    // A new list leaves it in front, no row selected, also an empty one;
    // a list that holds it selects its tab.
    container->setSelectedViewController(outside);
    for (const auto& list : {std::vector<std::shared_ptr<ViewController>>{tabs[1], tabs[0]},
                             std::vector<std::shared_ptr<ViewController>>{}}) {
        container->setViewControllers(list);
        EXPECT_EQ(container->shownOutsideTabs(), outside.get()) << list.size();
        EXPECT_EQ(container->menuController().selectedRow(), HVUISplitMenuMenuController::kNoRow) << list.size();
    }
    container->setViewControllers({tabs[0], outside});
    EXPECT_EQ(container->selectedIndex(), 1u);
    EXPECT_EQ(container->shownOutsideTabs(), nullptr);
}

struct LayoutCase {
    bool landscape;
    double topItem;
    double bottomItem;
    Rect menu;
    Rect content;
    double bottomY;
};

void PrintTo(const LayoutCase& row, std::ostream* out) {
    *out << (row.landscape ? "landscape" : "portrait") << ", top item " << row.topItem << ", bottom item " << row.bottomItem;
}

class NoTabBarLayoutTest : public NoTabBarControllerTest, public testing::WithParamInterface<LayoutCase> {};

// The container fills the screen, as the desktop's window has no status
// bar; the columns take what the header leaves.
TEST_P(NoTabBarLayoutTest, TheContainerFillsTheScreenAndTheColumnsFollowTheHeaderAndTheItems) {
    const LayoutCase& c = GetParam();
    auto layoutContainer = std::make_shared<HVUINoTabBarController>();
    auto header = std::make_shared<View>(Rect{0, 0, 768, 50});
    layoutContainer->connectOutlet("headerView", header);
    if (c.topItem > 0) layoutContainer->connectOutlet("menuTopItem", std::make_shared<View>(Rect{0, 0, 240, c.topItem}));
    auto bottom = std::make_shared<View>(Rect{0, 0, 240, c.bottomItem});
    if (c.bottomItem > 0) layoutContainer->connectOutlet("menuBottomItem", bottom);
    c.landscape ? layoutContainer->setupLandscapeMode() : layoutContainer->setupPortraitMode();
    EXPECT_EQ(layoutContainer->view().frame(), (c.landscape ? Rect{0, 0, 1024, 768} : Rect{0, 0, 768, 1024}));
    EXPECT_EQ(layoutContainer->menuController().view().frame(), c.menu);
    EXPECT_EQ(layoutContainer->contentView().frame(), c.content);
    if (c.bottomItem > 0) {
        EXPECT_EQ(bottom->frame().origin.y, c.bottomY);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, NoTabBarLayoutTest,
    testing::Values(LayoutCase{false, 0, 0, {0, 0, 240, 976}, {240, 0, 528, 974}, 0},
                    LayoutCase{true, 0, 0, {0, 0, 240, 720}, {240, 0, 784, 718}, 0},
                    LayoutCase{false, 30, 0, {0, 29, 240, 947}, {240, 0, 528, 974}, 0},
                    LayoutCase{true, 30, 60, {0, 29, 240, 631}, {240, 0, 784, 718}, 658}));

}  // namespace
}  // namespace hv
