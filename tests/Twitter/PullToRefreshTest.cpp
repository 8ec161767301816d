/*
 * Drives a pull-to-refresh table with simulated drags and checks when a load starts, what the
 * header and footer say meanwhile, and how the insets open and close. The fixture puts a fresh
 * list into a navigation controller in the test window. A drag goes through the table's pull and
 * endPull, the list's refresh override notes the direction, and advance moves time on so that
 * animations and delays can run. Loading lasts until stopLoading is called, or until the base's
 * own refresh ends it where a test turns that on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Twitter/PullToRefreshTableViewController.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableViewCell.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

// A list of numbered rows that counts its loads: true for a footer's
// (more), false for a header's (again). With the base's refresh it only
// shows the loading state for a while.
class CountingList : public PullToRefreshTableViewController {
public:
    std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) override {
        return std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    }
    void configureCell(TableViewCell& cell, const IndexPath& path) override {
        cell.textLabel().setText("Row " + std::to_string(path[1]));
    }
    std::string getElementForIndexPath(const IndexPath&) override { return {}; }
    int numberOfSectionsInTableView(TableView&) override { return 1; }
    int numberOfRowsInSection(TableView&, int) override { return rows; }
    // Leaving the base out by default means nothing ends the loading by itself, so a test can look
    // at the loading state for as long as it likes and then call stopLoading.
    void refresh(bool up) override {
        loads.push_back(up);
        if (baseRefresh) PullToRefreshTableViewController::refresh(up);
    }

    // Enough rows to overfill the table, which the footer tests rely on. A test that changes the
    // count has to reload and lay out before it pulls.
    int rows = 40;
    bool baseRefresh = false;
    std::vector<bool> loads;
};

class PullToRefreshTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        list = std::make_shared<CountingList>();
        navigation = showInNavigation(*window, list);
    }
    // Lets go of the controller and the list before the base fixture's teardown, the reverse of
    // the order in SetUp.
    void TearDown() override {
        navigation.reset();
        list.reset();
        UITest::TearDown();
    }

    BVTableView& table() { return list->tableView(); }
    // The furthest resting offset without insets. It is positive only while the rows overfill the
    // table; for a short list it is negative.
    double bottomOffset() { return table().contentSize().height - table().frame().height(); }
    // A drag by the distance (down for a positive one) let go where it got to.
    void pullAndRelease(double distance) {
        table().pull(distance);
        table().endPull();
    }
    // Reads the offset back, because the pull distances in the tests are measured from here and
    // mean something else if the table settled elsewhere.
    void scrollToBottom() {
        table().setContentOffset({0, bottomOffset()});
        ASSERT_EQ(table().contentOffset().y, bottomOffset());
    }

    std::shared_ptr<CountingList> list;
    std::shared_ptr<NavigationController> navigation;
};

TEST_F(PullToRefreshTest, TheHeaderAndFooterSitAboveAndBelowTheRowsSayingWhatAPullDoes) {
    ASSERT_GT(bottomOffset(), 0) << "the rows fill more than the table";
    // From y -52 with height 52 the header ends exactly at 0, so it is out of view at rest and
    // appears as the offset goes negative.
    EXPECT_EQ(list->refreshHeaderView()->frame(), (Rect{0, -52, 320, 52}));
    EXPECT_EQ(list->refreshHeaderView()->superview(), &table());
    View* footerHolder = table().tableFooterView().get();
    ASSERT_EQ(list->refreshFooterView()->superview(), footerHolder);
    // A holder of no height adds nothing to the content, so the content height below is the 40
    // rows alone and only a bottom inset can keep the footer in view.
    EXPECT_EQ(footerHolder->frame().height(), 0);
    EXPECT_EQ(footerHolder->frame().minY(), 40 * table().rowHeight()) << "right below the last row";
    EXPECT_EQ(table().contentSize().height, 40 * table().rowHeight());
    EXPECT_EQ(list->refreshLabel()->text(), "Pull down to refresh...");
    EXPECT_EQ(list->refreshFooterLabel()->text(), "Pull up to load more...");
    EXPECT_EQ(list->refreshArrow()->frame(), (Rect{12.5, 4, 27, 44}));
    EXPECT_TRUE(list->refreshArrow()->image()) << "refresharrow.png";
    EXPECT_FALSE(list->refreshSpinner()->isAnimating());
    EXPECT_TRUE(list->refreshSpinner()->isHidden());
}

// The two limits differ at exactly 52: the release already loads, but the text changes only beyond
// 52, so a pull of 52 loads while still saying "Pull down to refresh...".
TEST_F(PullToRefreshTest, PullingDownFiftyTwoPointsReloadsFiftyOneDoesNot) {
    struct Case {
        double pull;
        const char* shownWhilePulled;
        bool loads;
    };
    const Case cases[] = {
        {51, "Pull down to refresh...", false},
        {52, "Pull down to refresh...", true},
        {53, "Release to refresh...", true},
    };
    for (const Case& c : cases) {
        // The cases share one list, so the record is emptied here, and a case that loaded stops
        // and waits at the end of its round; otherwise the next pull would find a load still
        // running.
        list->loads.clear();
        table().pull(c.pull);
        EXPECT_TRUE(list->isDragging());
        EXPECT_EQ(list->refreshLabel()->text(), c.shownWhilePulled) << c.pull;
        table().endPull();
        EXPECT_EQ(list->loads, c.loads ? std::vector<bool>{false} : std::vector<bool>{}) << c.pull;
        EXPECT_EQ(list->isLoading(), c.loads);
        advance(1);
        if (!c.loads) {
            EXPECT_EQ(table().contentOffset().y, 0) << "bounced back";
            continue;
        }
        EXPECT_EQ(table().contentInset(), (EdgeInsets{52, 0, 0, 0}));
        EXPECT_EQ(table().contentOffset().y, -52) << "the header stays in view while it loads";
        EXPECT_EQ(list->refreshLabel()->text(), "Loading...");
        EXPECT_TRUE(list->refreshArrow()->isHidden());
        EXPECT_TRUE(list->refreshSpinner()->isAnimating());
        list->stopLoading();
        advance(1);
    }
}

TEST_F(PullToRefreshTest, PullingUpFiftyTwoPastTheBottomLoadsMoreWithTheFooterInView) {
    scrollToBottom();
    double bottom = bottomOffset();
    // One point short of the distance, so the table springs back to the bottom and nothing is
    // recorded.
    pullAndRelease(-51);
    advance(1);
    EXPECT_TRUE(list->loads.empty());
    EXPECT_EQ(table().contentOffset().y, bottom);

    table().pull(-53);
    EXPECT_EQ(list->refreshFooterLabel()->text(), "Release to load more...");
    table().endPull();
    EXPECT_EQ(list->loads, std::vector<bool>{true});
    advance(1);
    EXPECT_EQ(table().contentInset(), (EdgeInsets{0, 0, 52, 0}));
    // The bottom inset of 52 moves the furthest resting offset down by the same 52.
    EXPECT_EQ(table().contentOffset().y, bottom + 52) << "the footer shows below the last row";
    EXPECT_EQ(list->refreshFooterLabel()->text(), "Loading...");
    EXPECT_TRUE(list->refreshFooterSpinner()->isAnimating());
    EXPECT_EQ(list->refreshLabel()->text(), "Pull down to refresh...") << "the header is not told";
}

// A list shorter than its table has no room below: only a pull up by the
// whole distance loads more, not any touch of the rows.
TEST_F(PullToRefreshTest, AShortListLoadsMoreOnlyWhenPulledUpTheWholeDistance) {
    list->rows = 3;
    table().reloadData();
    window->layoutIfNeeded();
    // With so few rows bottomOffset is negative, so a limit measured from it would be passed by a
    // small pull. The 10 points here show that the distance counts from where the table rests.
    pullAndRelease(-10);
    advance(1);
    EXPECT_TRUE(list->loads.empty());
    pullAndRelease(-52);
    EXPECT_EQ(list->loads, std::vector<bool>{true});
}

TEST_F(PullToRefreshTest, WhileLoadingNoPullStartsASecondLoad) {
    scrollToBottom();
    pullAndRelease(-60);
    ASSERT_EQ(list->loads.size(), 1u);
    advance(1);
    // Back to the top, so that the next pull is one on the header while the footer's load is still
    // running.
    table().setContentOffset({0, 0});
    pullAndRelease(80);
    EXPECT_FALSE(list->isDragging());
    advance(1);
    pullAndRelease(-200);
    EXPECT_EQ(list->loads, std::vector<bool>{true}) << "neither the header nor the footer loads again";
    EXPECT_TRUE(list->isLoading());
}

// isLoading turns false at once, but the insets close over time: after 0.2 seconds the old text
// still shows, and by 0.4 the insets are zero and the texts are back.
TEST_F(PullToRefreshTest, StoppingClosesTheInsetsAndPutsTheTextsBackOnlyWhenClosed) {
    pullAndRelease(60);
    advance(1);
    list->stopLoading();
    EXPECT_FALSE(list->isLoading());
    advance(0.2);
    EXPECT_EQ(list->refreshLabel()->text(), "Loading...") << "the texts go back once the insets have closed";
    advance(0.2);
    EXPECT_EQ(table().contentInset(), EdgeInsets{});
    EXPECT_EQ(list->refreshLabel()->text(), "Pull down to refresh...");
    EXPECT_EQ(list->refreshFooterLabel()->text(), "Pull up to load more...");
    EXPECT_FALSE(list->refreshArrow()->isHidden());
    EXPECT_FALSE(list->refreshSpinner()->isAnimating());
    EXPECT_TRUE(list->refreshSpinner()->isHidden());
    advance(1);
    pullAndRelease(60);
    EXPECT_EQ(list->loads, (std::vector<bool>{false, false})) << "the next pull loads again";
}

TEST_F(PullToRefreshTest, TheBasesOwnRefreshEndsTheLoadingAfterTwoSecondsOfTheClock) {
    list->baseRefresh = true;
    pullAndRelease(60);
    // 1.9 and then 2.1 seconds lie on either side of the two-second delay; the further half second
    // lets the insets close before they are checked.
    advance(1.9);
    EXPECT_TRUE(list->isLoading());
    advance(0.2);
    EXPECT_FALSE(list->isLoading());
    advance(0.5);
    EXPECT_EQ(table().contentInset(), EdgeInsets{});
    EXPECT_EQ(list->refreshLabel()->text(), "Pull down to refresh...");
}

// Two things are pending as the screen goes: the base's delayed end and the closing begun by
// stopLoading. Removing the view and dropping both references leaves the test holding nothing of
// the screen, and three seconds take the clock past both. Getting to the end without a crash is
// the check.
TEST_F(PullToRefreshTest, AScreenGoneBeforeItsLoadingClosedIsNotCalled) {
    list->baseRefresh = true;
    pullAndRelease(60);
    list->stopLoading();
    window->subviews().front()->removeFromSuperview();
    navigation.reset();
    list.reset();
    advance(3);
    SUCCEED() << "neither the delayed end nor the closing reached the gone screen";
}

}  // namespace
}  // namespace hv
