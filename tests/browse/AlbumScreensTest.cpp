/*
 * Drives the album and new-music screens against a fake server and checks what they show, what
 * they store in AppState and which track screens they open. The fixture records a track screen's
 * arguments in opened instead of building one. View mode, cover size and master list outlive a
 * screen, so the fixture clears them before and after a test. Arrivals and timers come through the
 * run loop: a test advances the clock or waits for a condition, then lays the window out before it
 * reads cells.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Classes/browse/BVAlbumsPad.h"
#include "Classes/browse/BVNewMusicPad.h"
#include "Classes/cells/AVCellCovers.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/app/HovraScript.h"
#include "Classes/views/HVImageControl.h"
#include "Classes/tablescreen/UIViewHovra4iPad.h"
#include "Classes/appstate/DocumentFiles.h"
#include "MenuScreenTestSupport.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/TableSectionIndexView.h"
#include "tests/support/FakeImages.h"

namespace hv {
namespace {

// A track screen opened from an album screen: what it was made with.
struct OpenedTracks {
    std::string title;
    Value criterion;
    int sortOrder = 0;
};

// The album screens on the fake server's recorded library (three albums,
// each with its cover), the track screens stood in for by the test.
class AlbumScreensTest : public MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        // A fatal failure in the base's SetUp returns from that function alone, so this one has to
        // look for it before it goes on.
        if (HasFatalFailure()) return;
        BVAlbumsPad::resetClassStateForTesting();
        forgetAlbumState();
        fake.library().changeContent([](FakeLibraryContent& content) { content.addCovers(); });
        // The maker holds this, so TearDown has to unregister it before the fixture goes. The stub
        // it returns gives the navigation a screen to push.
        ViewControllerRegistry::registerCriterionMaker(
            "BVTracksPad", [this](const std::string& title, const Value& criterion, int sortOrder) {
                opened.push_back({title, criterion, sortOrder});
                return std::make_shared<StubScreen>(title, criterion);
            });
    }
    void TearDown() override {
        ViewControllerRegistry::registerCriterionMaker("BVTracksPad", nullptr);
        MenuScreenTest::TearDown();
        // The master list and the class state are shared by the process; left alone, they would
        // reach the next test as albums already loaded.
        HVAlbums::releaseMaster();
        BVAlbumsPad::resetClassStateForTesting();
        forgetAlbumState();
    }
    static void forgetAlbumState() {
        DocumentFiles::remove("HVCacheAlbums");
        // inhibitPushout is cleared as well, because the single-album test sets it, and left
        // behind it would keep later criterion screens from opening their one album.
        for (const char* key : {BVAlbumsPad::kModeKey, CoverGrid::kCoverSizeKey, "HVCacheAlbums", "inhibitPushout"})
            AppState::remove(Value(key));
    }

    std::shared_ptr<BVAlbumsPad> shownRoot() {
        auto screen = BVAlbums::initWithRootTitle<BVAlbumsPad>("", Value());
        showInTab(screen);
        // EXPECT, since gtest's ASSERT macros return without a value and can't stand in a function
        // that returns one. A failed load is reported here and the test goes on.
        EXPECT_TRUE(loaded(*screen));
        window->layoutIfNeeded();
        return screen;
    }
    std::shared_ptr<BVAlbumsPad> shownCriterion(const Value& criterion, bool clean = false) {
        auto screen = BVAlbums::initWithTitle<BVAlbumsPad>("Peer Tone Ensemble", criterion, 1, clean);
        showInTab(screen);
        EXPECT_TRUE(loaded(*screen));
        window->layoutIfNeeded();
        return screen;
    }
    AVCellCovers* gridRow(BVAlbumsPad& screen, int row, int section = 0) {
        return dynamic_cast<AVCellCovers*>(screen.tableView().cellForRowAtIndexPath({section, row}));
    }
    HVImageControl* cover(const std::string& label) { return dynamic_cast<HVImageControl*>(driver->findByLabel(label)); }
    bool chooseMode(BVAlbumsPad& screen, const std::string& label) {
        bool chosen = screen.playModeButton() && driver->chooseSegment(*screen.playModeButton(), label);
        window->layoutIfNeeded();
        return chosen;
    }
    static int pinchRecognizers(BVAlbumsPad& screen) {
        int count = 0;
        for (const auto& recognizer : screen.tableView().gestureRecognizers())
            count += dynamic_cast<PinchGestureRecognizer*>(recognizer.get()) != nullptr;
        return count;
    }

    // Two fingers on the first row, spread (or closed) at once to the scale.
    void pinchInOneStep(BVAlbumsPad& screen, double scale) {
        window->layoutIfNeeded();
        Point middle = screen.tableView().convertPointTo({300, 100}, nullptr);
        window->touchDown(90, {middle.x - 100, middle.y});
        window->touchDown(91, {middle.x + 100, middle.y});
        // One finger moves: the distance changes in one step.
        Point moved{middle.x - 100 + 200 * scale, middle.y};
        // The fingers start 200 points apart, and the still one stays at middle.x - 100. At scale
        // 1.1 the other lands 220 points from it, which is the ratio 220 / 200.
        window->touchMove(91, moved);
        window->touchUp(90, {middle.x - 100, middle.y});
        window->touchUp(91, moved);
    }

    std::vector<OpenedTracks> opened;
};

const char* const kSineStudies = "Sine Studies, by Peer Tone Ensemble";

TEST_F(AlbumScreensTest, TheFirstStartShowsTheAlbumsAsCoversOfTheirOwnColours) {
    auto screen = shownRoot();
    ASSERT_TRUE(screen->playModeButton());
    EXPECT_EQ(screen->playModeButton()->mode(), Value("AVCellCovers"));
    EXPECT_EQ(screen->playModeButton()->accessibilityLabelForSegment(0), "Show in list view");
    EXPECT_EQ(screen->playModeButton()->accessibilityLabelForSegment(1), "Show in cover view");
    EXPECT_EQ(screen->title(), "Albums");
    // Three albums make one grid row, since four covers of 150 points fit side by side; in the
    // list view the same albums take three rows.
    EXPECT_EQ(screen->numberOfRowsInSection(screen->tableView(), 0), 1);
    AVCellCovers* row = gridRow(*screen, 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->numItems(), 3);
    EXPECT_EQ(pinchRecognizers(*screen), 1);
    // The covers arrive from the artwork queue, each an album's colour.
    std::vector<std::string> ids;
    for (const FakeAlbum& album : fake.library().content().albums) ids.push_back(album.artworkTrackId);
    ASSERT_TRUE(runUntil([&] {
        window->layoutIfNeeded();
        row = gridRow(*screen, 0);
        for (size_t slot = 0; slot < 3; ++slot) {
            const auto& shown = row->coverImages()[slot]->image();
            if (!shown || shown->image() == HVAlbums::coverImage()) return false;
        }
        return true;
    }));
    for (size_t slot = 0; slot < 3; ++slot) {
        const Image& picture = *row->coverImages()[slot]->image()->image();
        // The centre pixel's offset in a buffer of four bytes a pixel: for 100 by 100 it is (50 *
        // 100 + 50) * 4 = 20200. The first three bytes are compared, each within 3 levels, and the
        // fourth is left out.
        size_t middle = (size_t(picture.height() / 2) * size_t(picture.width()) + size_t(picture.width() / 2)) * 4;
        FakeImages::Color expected = FakeImages::colorOf(ids[slot]);
        for (size_t channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(picture.pixels()[middle + channel], expected[channel], 3) << slot;
    }
}

// HTML where a picture should be.
TEST_F(AlbumScreensTest, ABrokenCoverKeepsThePlaceholder) {
    fake.library().setArtworkBroken(fake.library().content().albums[1].artworkTrackId);
    auto screen = shownRoot();
    AVCellCovers* row = nullptr;
    ASSERT_TRUE(runUntil([&] {
        window->layoutIfNeeded();
        row = gridRow(*screen, 0);
        const auto& first = row->coverImages()[0]->image();
        return first && first->image() != HVAlbums::coverImage();
    }));
    advance(1);
    // The condition is never true, so the loop runs its full 0.3 s. A wrong picture for the second
    // slot gets that time to arrive; without it the check could pass merely because nothing had
    // come yet.
    RunLoop::main().runUntil([] { return false; }, 0.3);
    window->layoutIfNeeded();
    row = gridRow(*screen, 0);
    ASSERT_TRUE(row->coverImages()[1]->image());
    EXPECT_EQ(row->coverImages()[1]->image()->image(), HVAlbums::coverImage());
    EXPECT_NE(row->coverImages()[2]->image()->image(), HVAlbums::coverImage());
}

TEST_F(AlbumScreensTest, ACoverTapOpensItsAlbumAndTheRoomBetweenCoversNothing) {
    auto screen = shownRoot();
    HVImageControl* sine = cover(kSineStudies);
    ASSERT_TRUE(sine);
    ASSERT_TRUE(driver->tap(*sine));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].title, "Sine Studies");
    EXPECT_EQ(opened[0].criterion["album_id"].stringValue(), "2");
    EXPECT_EQ(opened[0].sortOrder, BVAlbums::kAlbumTracksSort);
    navigations.back()->popToRootViewControllerAnimated(false);
    advance(0.5);
    // Between the first two covers.
    AVCellCovers* row = gridRow(*screen, 0);
    ASSERT_TRUE(row);
    Rect first = row->itemFrame(0), second = row->itemFrame(1);
    Point gap = row->contentView().convertPointTo({(first.maxX() + second.minX()) / 2, first.midY()}, nullptr);
    window->touchDown(99, gap);
    window->touchUp(99, gap);
    advance(0.5);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_FALSE(screen->tableView().indexPathForSelectedRow());
}

// Covers of 250 points: the menu points at the cover's first 200.
TEST_F(AlbumScreensTest, APressHeldLongEnoughOpensTheAlbumsMenuAtItsCover) {
    AppState::add(Value(250.0), Value(CoverGrid::kCoverSizeKey));
    auto screen = shownRoot();
    HVImageControl* sine = cover(kSineStudies);
    ASSERT_TRUE(sine);
    // 0.4 s is short of the 0.6 s the menu takes (0.3 for the press, 0.3 more). The clock then
    // runs on for a second, so a menu that opened late would be seen.
    ASSERT_TRUE(driver->longPress(*sine, 0.4));
    advance(1);
    EXPECT_FALSE(screen->contextMenuPopover());
    ASSERT_TRUE(driver->longPress(*sine, 0.6));
    advance(0.5);
    PopoverController* popover = screen->contextMenuPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->arrowDirection() == PopoverArrowLeft || popover->arrowDirection() == PopoverArrowRight);
    std::optional<IndexPath> path = screen->list()->indexPathForRow(1, false);
    ASSERT_TRUE(path);
    Rect anchor = screen->contextMenuAnchor(*path);
    // The anchor is the whole cover in the table's coordinates. The popover's rect is in the
    // window's and cut in width: 200 of the cover's 250 points, at full height.
    EXPECT_EQ(anchor, sine->convertRectTo(sine->bounds(), &screen->tableView()));
    Rect shown = sine->convertRectTo(sine->bounds(), nullptr);
    EXPECT_EQ(popover->anchorRect(), (Rect{shown.minX(), shown.minY(), 200, shown.height()}));
    auto* menu = dynamic_cast<BVContextMenu*>(popoverScreen(*screen));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->cmd()["params"]["album_id"].stringValue(), "2");
    EXPECT_EQ(menu->cmd()["params"]["menu"], Value("album"));
    // Its rows, under the popover's bar, show whole within the window.
    ASSERT_TRUE(loaded(*menu));
    ASSERT_GT(menu->count(), 0);
    advance(0.5);
    window->layoutIfNeeded();
    TableView& table = menu->tableView();
    Rect rows = table.convertRectTo(table.bounds(), nullptr);
    EXPECT_GE(rows.minY(), NavigationBar::kHeight);
    EXPECT_LE(rows.maxY(), window->bounds().maxY());
    // A menu longer than the window can't show whole, so the height asked for is the smaller of
    // its content and the room below the bar.
    EXPECT_GE(rows.height(), std::min(table.contentSize().height, window->bounds().height() - NavigationBar::kHeight))
        << "the last row is cut";
}

// A script's long press, held as long as it holds by default, opens the
// album's menu: the grid waits 0.3 s for the press and 0.3 s more, each
// counted from when its timer ran, which in a running program is a little
// after it was due (here the loop turns every 0.07 s).
TEST_F(AlbumScreensTest, AScriptsLongPressOnACoverOpensTheAlbumsMenu) {
    auto screen = shownRoot();
    ASSERT_TRUE(cover(kSineStudies));
    HovraScript script(*window, {std::string("longpress \"") + kSineStudies + "\""}, stdout);
    bool finished = false;
    script.whenFinished([&] { finished = true; });
    script.run();
    // With turns of 0.07 s the first timer, due at 0.3, runs at 0.35; the second is then due at
    // 0.65 and runs at 0.70. A hold of exactly 0.6 s would let go too soon.
    advance(2, 0.07);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(screen->contextMenuPopover());
}

TEST_F(AlbumScreensTest, TheViewModeIsSharedStoredAndKeepsOnePinchRecognizer) {
    auto screen = shownRoot();
    ASSERT_TRUE(chooseMode(*screen, "Show in list view"));
    EXPECT_EQ(AppState::get(Value(BVAlbumsPad::kModeKey)), Value("AVCellList"));
    // Pinching sizes covers, so the list view has no recognizer. The checks below go back to the
    // covers and choose them a second time, where an added recognizer would make the count 2.
    EXPECT_EQ(pinchRecognizers(*screen), 0);
    EXPECT_EQ(screen->numberOfRowsInSection(screen->tableView(), 0), 3);
    EXPECT_TRUE(dynamic_cast<AVCellList*>(screen->tableView().cellForRowAtIndexPath({0, 0})));
    EXPECT_EQ(screen->tableView().rectForRowAtIndexPath({0, 0}).height(), 76);
    ASSERT_TRUE(chooseMode(*screen, "Show in cover view"));
    EXPECT_EQ(pinchRecognizers(*screen), 1);
    ASSERT_TRUE(chooseMode(*screen, "Show in cover view"));
    EXPECT_EQ(pinchRecognizers(*screen), 1);
    // A screen shown later takes the stored mode and size.
    AppState::add(Value("AVCellList"), Value(BVAlbumsPad::kModeKey));
    AppState::add(Value(200.0), Value(CoverGrid::kCoverSizeKey));
    auto later = BVAlbums::initWithRootTitle<BVAlbumsPad>("Later", Value());
    // The new mode and size were written straight to AppState, with no screen told; showing a
    // screen is what reads them, into a cover size shared by the class.
    showInTab(later);
    EXPECT_FALSE(later->isCoverMode());
    EXPECT_EQ(AVCellCovers::coverSize(), 200);
    EXPECT_EQ(pinchRecognizers(*later), 0);
}

TEST_F(AlbumScreensTest, StoredModesAndSizesOfTheWrongKindAreIgnored) {
    // Text, an array, and numbers outside the range. 74 is not raised to the smallest size
    // allowed: a value that doesn't fit gives the default of 150.
    for (const Value& size : {Value("big"), Value(74.0), Value(1e300), Value::array()}) {
        AppState::add(size, Value(CoverGrid::kCoverSizeKey));
        AppState::add(Value(7), Value(BVAlbumsPad::kModeKey));
        auto screen = BVAlbums::initWithRootTitle<BVAlbumsPad>("", Value());
        showInTab(screen);
        EXPECT_EQ(AVCellCovers::coverSize(), 150) << size.description();
        EXPECT_TRUE(screen->isCoverMode());
    }
}

// A stored mode that is neither (another version's, a hand edit) names no
// cell: the screen shows its covers as on a first start.
TEST_F(AlbumScreensTest, AStoredModeThatIsNeitherShowsTheCovers) {
    // The dictionary holds a valid mode name inside it, which must not be dug out: the stored
    // value itself has to be the name.
    for (const Value& stored : {Value(7), Value("AVCellGrid"), Value(""), Value::dictionary({{"mode", "AVCellList"}})}) {
        SCOPED_TRACE(stored.description());
        AppState::add(stored, Value(BVAlbumsPad::kModeKey));
        auto screen = shownRoot();
        EXPECT_TRUE(screen->isCoverMode());
        EXPECT_EQ(screen->playModeButton()->mode(), Value("AVCellCovers"));
        AVCellCovers* row = gridRow(*screen, 0);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->numItems(), 3);
    }
}

// Opened first in the pane of the tab container filling the screen, as the
// program opens it, the grid has as many covers a row as the pane's width
// holds: every one inside the table, left of the letter index.
TEST_F(AlbumScreensTest, TheFirstOpeningLaysTheGridOutForThePane) {
    fake.library().makeAlbums(60);
    ASSERT_EQ(window->bounds().size, (Size{1024, 768}));
    // The albums are known before the screen first shows (preloaded, or
    // stored from the last run).
    HVAlbums::albumsMaster();
    // masterList is null until the list exists, and a complete list may still be sorting; the grid
    // is to be laid out from finished sections.
    ASSERT_TRUE(loadUntil([] {
        HVBaseList* master = HVAlbums::masterList();
        return master && master->state() == HVBaseList::StateComplete && !master->isSorting();
    }));
    auto screen = shownRoot();
    ASSERT_TRUE(screen->isCoverMode());
    TableView& table = screen->tableView();
    ASSERT_TRUE(table.showsSectionIndex());
    double indexLeft = table.bounds().maxX() - TableSectionIndexView::kWidth;
    int rows = 0;
    for (TableViewCell* cell : table.visibleCells()) {
        auto* covers = dynamic_cast<AVCellCovers*>(cell);
        if (!covers) continue;
        ++rows;
        for (int slot = 0; slot < covers->numItems(); ++slot) {
            Rect cover = covers->coverImages()[size_t(slot)]->convertRectTo(
                covers->coverImages()[size_t(slot)]->bounds(), &table);
            EXPECT_GE(cover.minX(), table.bounds().minX()) << "slot " << slot;
            EXPECT_LE(cover.maxX(), indexLeft) << "slot " << slot;
        }
    }
    // Without rows the loops above would check nothing and pass.
    EXPECT_GT(rows, 1);
}

// Switching between the list and the grid keeps the place: the album first
// in view before is first in view after (in the grid, in the first row),
// under its section's header, both ways.
TEST_F(AlbumScreensTest, SwitchingTheViewKeepsTheFirstAlbumInView) {
    fake.library().makeAlbums(300);
    HVAlbums::albumsMaster();
    ASSERT_TRUE(loadUntil([] {
        HVBaseList* master = HVAlbums::masterList();
        return master && master->state() == HVBaseList::StateComplete && !master->isSorting();
    }));
    auto screen = shownRoot();
    TableView& table = screen->tableView();
    ASSERT_TRUE(screen->isCoverMode());
    const int perRow = screen->itemsPerRow();
    // With one cover a row the two views would number their rows alike, and the test would show
    // nothing.
    ASSERT_GT(perRow, 1);
    // A row halfway down the fullest section.
    int section = 0;
    for (int s = 0; s < table.numberOfSections(); ++s)
        if (table.numberOfRowsInSection(s) > table.numberOfRowsInSection(section)) section = s;
    const int row = table.numberOfRowsInSection(section) / 2;
    ASSERT_GE(row, 2);
    auto firstRowShown = [&] {
        window->layoutIfNeeded();
        // The visible top is the offset plus the inset, and the section's header covers the strip
        // under it. A row counts as first when it starts below that header, with half a point
        // allowed for rounding; {-1, -1} matches no expected path.
        const double top = table.contentOffset().y + table.contentInset().top;
        for (const IndexPath& path : table.indexPathsForVisibleRows())
            if (table.rectForRowAtIndexPath(path).minY() >= top + table.rectForHeaderInSection(path[0]).height() - 0.5)
                return path;
        return IndexPath{-1, -1};
    };

    table.scrollToRowAtIndexPath({section, row}, TableViewScrollPosition::Top, false);
    ASSERT_EQ(firstRowShown(), (IndexPath{section, row}));
    ASSERT_TRUE(chooseMode(*screen, "Show in list view"));
    // With 4 covers a row, grid row 5 begins with album 20, so that is the list row expected.
    EXPECT_EQ(firstRowShown(), (IndexPath{section, row * perRow}));

    // One album further than the row's first: with 4 a row, album 21 is in row 21 / 4 = 5. The
    // grid has to come back to the row that holds it, not to the next.
    table.scrollToRowAtIndexPath({section, row * perRow + 1}, TableViewScrollPosition::Top, false);
    ASSERT_TRUE(chooseMode(*screen, "Show in cover view"));
    EXPECT_EQ(firstRowShown(), (IndexPath{section, row}));
}

// Each step of a pinch takes the size at its start times its scale.
TEST_F(AlbumScreensTest, APinchResizesTheCoversWithinTheirRange) {
    auto screen = shownRoot();
    // 150 * 2.5 is 375, above the largest size of 300. The step is refused whole: the size stays
    // 150 and is not cut to 300.
    pinchInOneStep(*screen, 2.5);
    EXPECT_EQ(AVCellCovers::coverSize(), 150);
    EXPECT_EQ(AppState::get(Value(CoverGrid::kCoverSizeKey)), Value(150.0));
    // Still four to a row: the rows grow in place.
    pinchInOneStep(*screen, 1.1);
    EXPECT_EQ(AVCellCovers::coverSize(), 165);
    EXPECT_EQ(screen->tableView().rectForRowAtIndexPath({0, 0}).height(), 165 + 54);
    window->layoutIfNeeded();
    EXPECT_EQ(gridRow(*screen, 0)->coverImages()[0]->frame().width(), 165);
    pinchInOneStep(*screen, 90.0 / 165);
    EXPECT_EQ(AVCellCovers::coverSize(), 90);
    EXPECT_EQ(AppState::get(Value(CoverGrid::kCoverSizeKey)), Value(90.0));
    advance(0.1);
    window->layoutIfNeeded();
    EXPECT_EQ(gridRow(*screen, 0)->coverImages()[0]->frame().width(), 90);
    // A whole pinch keeps the last size it could take.
    ASSERT_TRUE(driver->pinch(screen->tableView(), 5));
    // A scale of 5 asks for 450 in the end, but the steps before it are taken as long as they stay
    // within 300. Where the last of them falls depends on the driver's steps, hence a range and no
    // exact size.
    EXPECT_GT(AVCellCovers::coverSize(), 250);
    EXPECT_LE(AVCellCovers::coverSize(), 300);
    EXPECT_EQ(AppState::get(Value(CoverGrid::kCoverSizeKey)), Value(double(AVCellCovers::coverSize())));
}

TEST_F(AlbumScreensTest, ACriterionScreenKeepsItsKeysListsAllSongsAndOpensAlbumsWithTheCriterion) {
    ASSERT_TRUE(chooseMode(*shownRoot(), "Show in list view"));
    auto screen = shownCriterion(item({{"artist_id", 4}, {"library_id", "x"}}), true);
    // Made with clean set, the screen keeps artist_id and drops library_id, while its list goes on
    // asking with both.
    EXPECT_EQ(screen->criterion(), item({{"artist_id", 4}}));
    EXPECT_EQ(screen->list()->criterion(), item({{"artist_id", 4}, {"library_id", "x"}}));
    EXPECT_EQ(screen->tableView().rectForRowAtIndexPath({0, 0}).height(), 52);
    EXPECT_EQ(screen->numberOfRowsInSection(screen->tableView(), 1), 2);
    screen->didSelectRowAtIndexPath(screen->tableView(), {0, 0});
    screen->didSelectRowAtIndexPath(screen->tableView(), {1, 0});
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].title, "");
    // The all-songs row hands on the screen's shortened criterion with no title; an album row adds
    // its album_id to artist_id.
    EXPECT_EQ(opened[0].criterion, item({{"artist_id", 4}}));
    EXPECT_EQ(opened[0].sortOrder, BVAlbums::kCriterionTracksSort);
    EXPECT_EQ(opened[1].criterion["artist_id"], Value(4));
    EXPECT_TRUE(opened[1].criterion["album_id"]);
    EXPECT_EQ(opened[1].sortOrder, BVAlbums::kAlbumTracksSort);
}

TEST_F(AlbumScreensTest, ASingleAlbumOpensItsTracksAtOnceUnlessInhibited) {
    auto one = shownCriterion(item({{"genre_id", 1}}));
    // Genre 1 has one album, so its tracks open with no tap; the second gives a delayed opening
    // time to happen, here and in the inhibited case below.
    advance(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].title, "Colours of Noise");
    EXPECT_EQ(opened[0].sortOrder, BVAlbums::kAlbumTracksSort);
    AppState::add(Value(1), Value("inhibitPushout"));
    auto stays = shownCriterion(item({{"genre_id", 1}}));
    advance(1);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(AlbumScreensTest, TheMasterComesAfter17SecondsAndAgainAfterAServerChange) {
    HVAlbums::releaseMaster();
    auto root = BVAlbums::initWithRootTitle<BVAlbumsPad>("", Value());
    // 16.9 and 0.2 more make 17.1 s, so the two checks enclose the 17 s mark. After the server
    // change the old list is gone at once and the same wait starts over.
    advance(16.9);
    EXPECT_FALSE(HVAlbums::masterList());
    advance(0.2);
    EXPECT_TRUE(HVAlbums::masterList());
    switchToOtherServer(30);
    EXPECT_FALSE(HVAlbums::masterList());
    advance(16.9);
    EXPECT_FALSE(HVAlbums::masterList());
    advance(0.2);
    EXPECT_TRUE(HVAlbums::masterList());
}

// Not the whole master under the artist's name.
TEST_F(AlbumScreensTest, AfterAServerChangeACriterionScreenMakesItsOwnListAgain) {
    auto artist = shownCriterion(item({{"artist_id", 4}}));
    auto otherServer = switchToOtherServer(30);
    advance(2);
    // The list is now filled by the other server, which is why loaded is told which one to wait
    // on.
    ASSERT_TRUE(loaded(*artist, *other, *otherServer));
    // Albums 10, 11 and 12 are artist 4's there, not the library's 30.
    EXPECT_EQ(artist->count(), 3);
    EXPECT_EQ(artist->list()->criterion(), item({{"artist_id", 4}}));
}

TEST_F(AlbumScreensTest, EveryNewMusicScreenReloadsWhenTheLibraryChanges) {
    auto first = std::make_shared<BVNewMusicPad>("", Value());
    auto second = std::make_shared<BVNewMusicPad>("Newest", Value());
    EXPECT_EQ(first->title(), "New Music");
    EXPECT_EQ(second->title(), "Newest");
    EXPECT_EQ(BVNewMusicPad::liveCount(), 2u);
    // A new-music screen has no list when made; rePopulateMenus, a static call, gives one to both
    // live screens.
    EXPECT_FALSE(first->list());
    BVNewMusicPad::rePopulateMenus();
    ASSERT_TRUE(loaded(*first) && loaded(*second));
    EXPECT_EQ(first->count(), 3);
    // Flushing the albums' cache bit takes both lists out of the complete state at once, before
    // any reload. Checked first, because loaded would otherwise pass on the old lists.
    server->flushCache(HVAlbums::spec().cacheBit);
    EXPECT_NE(first->list()->state(), HVBaseList::StateComplete);
    EXPECT_NE(second->list()->state(), HVBaseList::StateComplete);
    ASSERT_TRUE(loaded(*first) && loaded(*second));
    // The test held the last reference, so the count falls when it lets go: the class counts its
    // screens without keeping them alive.
    second.reset();
    EXPECT_EQ(BVNewMusicPad::liveCount(), 1u);
}

}  // namespace
}  // namespace hv
