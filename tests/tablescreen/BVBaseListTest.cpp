#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/browse/BVArtists.h"
#include "Classes/browse/BVGenres.h"
#include "Classes/library/HVNewMusic.h"
#include "Classes/views/HVCacheProgress.h"
#include "Classes/views/HVError.h"
#include "ListScreenTestSupport.h"
#include "Platform/UI/ProgressView.h"

namespace hv {
namespace {

const Color kRowBackground = Color::rgb255(243, 247, 252);

// The artists root screen as a person opens it: the catalogue's own tab.
class BVBaseListTest : public ListScreenTest {
protected:
    // The screen in a navigation controller of its own at that place on the window, shown.
    void showBeside(const std::shared_ptr<ViewController>& screen, const Rect& frame) {
        auto navigation = std::make_shared<NavigationController>(screen);
        navigations.push_back(navigation);
        navigation->view().setFrame(frame);
        navigation->viewWillAppear(false);
        window->addSubview(navigation->viewPointer());
        navigation->viewDidAppear(false);
        advance(0.1);
    }
};

// 20 artists under the "All Albums" row: the title heads the artists, the
// bar has none, and too few rows for an index.
TEST_F(BVBaseListTest, AShortListUnderASpecialRowIsHeadedByTheTitle) {
    fake.library().makeAlbums(60);
    auto screen = shownArtists();
    ASSERT_EQ(screen->count(), 20);

    EXPECT_EQ(screen->navigationItem().title(), "");
    TableView& table = screen->tableView();
    for (int section = 0; section < screen->numberOfSectionsInTableView(table); ++section)
        EXPECT_EQ(screen->titleForHeaderInSection(table, section), section == 1 ? "Artists" : "") << section;
    window->layoutIfNeeded();
    EXPECT_EQ(shownHeader(*screen, 1), "Artists");
    EXPECT_FALSE(table.showsSectionIndex());
    std::vector<std::string> texts = visibleTexts(*screen);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "All Albums");
}

// 30 artists: the title goes to the bar; letters with artists have their
// header, the others none; the index lists all 27 letters and leads to its
// letter's artists.
TEST_F(BVBaseListTest, ALongListHasTheTitleInTheBarAndHeadersOnlyForLettersWithRows) {
    fake.library().makeAlbums(90);
    auto screen = shownArtists();
    ASSERT_EQ(screen->count(), 30);

    EXPECT_EQ(screen->navigationItem().title(), "Artists");
    TableView& table = screen->tableView();
    const std::vector<std::string>& letters = BVBase::indexElements();
    ASSERT_EQ(screen->numberOfSectionsInTableView(table), 28);
    EXPECT_EQ(screen->titleForHeaderInSection(table, 0), "");
    int emptyLetters = 0;
    int rows = 0;
    std::string someLetter;
    for (int section = 1; section < 28; ++section) {
        int sectionRows = screen->numberOfRowsInSection(table, section);
        rows += sectionRows;
        emptyLetters += sectionRows == 0;
        if (sectionRows > 0 && section > 3 && someLetter.empty()) someLetter = letters[size_t(section - 1)];
        EXPECT_EQ(screen->titleForHeaderInSection(table, section), sectionRows > 0 ? letters[size_t(section - 1)] : "")
            << section;
    }
    EXPECT_EQ(rows, 30);
    EXPECT_GT(emptyLetters, 0) << "the case needs a letter without artists";
    EXPECT_TRUE(table.showsSectionIndex());
    EXPECT_EQ(table.sectionIndexTitles(), letters);

    ASSERT_FALSE(someLetter.empty());
    ASSERT_TRUE(driver->touchIndexTitle(table, someLetter)) << driver->problem();
    window->layoutIfNeeded();
    int section = int(std::find(letters.begin(), letters.end(), someLetter) - letters.begin()) + 1;
    ASSERT_FALSE(table.indexPathsForVisibleRows().empty());
    EXPECT_EQ(table.indexPathsForVisibleRows().front(), (IndexPath{section, 0}));
    EXPECT_EQ(shownHeader(*screen, section), someLetter);
    // The letter is engraved into its bar.
    auto* letter = dynamic_cast<Label*>(table.headerViewForSection(section)->viewWithTag(BVBase::kLabelTag));
    EXPECT_EQ(letter->shadowColor(), Color::darkGray());
    EXPECT_EQ(letter->shadowOffset(), (Size{0, -1}));
}

// Two screens show headers of the same sections at once: the headers both
// tables were given are their own, whatever the shared pool holds.
TEST_F(BVBaseListTest, AHeaderShowingInOneTableIsNeverTakenByAnother) {
    fake.library().makeAlbums(150);
    auto left = artistsRoot();
    auto right = artistsRoot();
    showBeside(left, {0, 0, 512, 748});
    ASSERT_TRUE(loaded(*left));
    showBeside(right, {512, 0, 512, 748});
    for (int reload = 0; reload < 3; ++reload) {
        SCOPED_TRACE(reload);
        right->tableView().reloadData();
        window->layoutIfNeeded();
        int shared = 0;
        for (int section = 1; section < 28; ++section) {
            View* mine = left->tableView().headerViewForSection(section);
            View* theirs = right->tableView().headerViewForSection(section);
            EXPECT_TRUE(!mine || mine->superview() == &left->tableView()) << section;
            EXPECT_TRUE(!theirs || theirs->superview() == &right->tableView()) << section;
            shared += mine && theirs;
        }
        EXPECT_GT(shared, 0) << "both tables show headers of the same sections";
    }
}

// The banner of a load goes with the screen that showed it: it never calls
// the screen afterwards (run under the sanitizer build). The shared list
// loads on for the next screen.
TEST_F(BVBaseListTest, AScreenThatGoesTakesItsCacheProgressBannerAlong) {
    fake.library().makeAlbums(2100);
    std::weak_ptr<BVArtists> gone;
    std::shared_ptr<HVCacheProgress> banner;
    {
        auto screen = artistsRoot();
        showInTab(screen);
        ASSERT_TRUE(runUntil([&] { return screen->count() == 100 && !screen->list()->isSorting(); }));
        RunLoop::main().drain();
        ASSERT_NE(screen->cacheProgress(), nullptr);
        banner = std::static_pointer_cast<HVCacheProgress>(screen->cacheProgress()->shared_from_this());
        gone = screen;
        tabs().setViewControllers({});
        navigations.clear();
    }
    RunLoop::main().drain();
    ASSERT_TRUE(gone.expired());
    EXPECT_EQ(banner->delegate(), nullptr);
    banner->dismissMe();  // its close button, tapped as it leaves
    banner.reset();
    advance(1);
    EXPECT_EQ(HVBanner::liveBannerCount(), 0u);

    auto next = shownArtists();
    EXPECT_EQ(listRows(*next), 700);
}

struct ChunkCase {
    const char* name;
    int albums;
    int rows;
    int chunks;
    std::function<std::shared_ptr<TestListScreen>()> make;
};

// Orders by number (new music, a list in the server's order) are headed by
// their chunks' first row numbers; beyond 27 chunks the sections are still
// the list's own, the last one reachable at the end of the table.
TEST_F(BVBaseListTest, TrackTypeOrdersAreHeadedByTheirChunksEveryOneReachable) {
    const ChunkCase cases[] = {
        {"new music", 150, 100, 4,
         [] {
             auto screen = TestListScreen::over<HVNewMusic>("New Music", Value(), SortNew);
             screen->nameKey = "album";
             return screen;
         }},
        {"artists in the server's order", 2100, 700, 28,
         [] { return TestListScreen::over<HVArtists>("Artists", Value(), SortUnsorted); }},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake.library().makeAlbums(c.albums);
        auto screen = c.make();
        showInTab(screen);
        // New music is one page of the newest albums: it ends short of the total.
        ASSERT_TRUE(loadUntil([&] { return screen->count() == c.rows && !screen->list()->isSorting(); }));
        RunLoop::main().drain();
        TableView& table = screen->tableView();
        ASSERT_EQ(screen->numberOfSectionsInTableView(table), std::max(27, c.chunks));
        for (int section = 0; section < screen->numberOfSectionsInTableView(table); ++section) {
            bool chunk = section < c.chunks;
            EXPECT_EQ(screen->titleForHeaderInSection(table, section), chunk ? std::to_string(25 * section) : "")
                << section;
            EXPECT_EQ(screen->numberOfRowsInSection(table, section), chunk ? std::min(25, screen->count() - 25 * section) : 0)
                << section;
        }
        EXPECT_EQ(table.sectionIndexTitles().size(), size_t(c.chunks));

        ASSERT_TRUE(driver->scrollBy(table, table.contentSize().height)) << driver->problem();
        window->layoutIfNeeded();
        int last = c.chunks - 1;
        EXPECT_EQ(shownHeader(*screen, last), std::to_string(25 * last));
        Value lastRow = screen->list()->entryForRow(screen->count() - 1);
        EXPECT_EQ(visibleTexts(*screen).back(), lastRow[screen->nameKey].stringValue());
        tabs().setViewControllers({});
    }
}

// White and the background alternate by the row's place in the whole list,
// not in its section; the special row is white.
TEST_F(BVBaseListTest, RowsAlternateByTheirPlaceInTheWholeList) {
    fake.library().makeAlbums(150);
    auto screen = shownArtists();
    TableView& table = screen->tableView();
    window->layoutIfNeeded();
    ASSERT_NE(table.cellForRowAtIndexPath({0, 0}), nullptr);
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->backgroundColor(), Color::whiteColor());

    int place = 0;
    int sectionsStartingOdd = 0;
    for (int section = 1; section < screen->numberOfSectionsInTableView(table); ++section) {
        int rows = screen->numberOfRowsInSection(table, section);
        if (rows == 0) continue;
        sectionsStartingOdd += place % 2;
        table.scrollToRowAtIndexPath({section, 0}, TableViewScrollPosition::Top, false);
        window->layoutIfNeeded();
        for (int row = 0; row < rows; ++row) {
            TableViewCell* cell = table.cellForRowAtIndexPath({section, row});
            if (!cell) continue;
            Color expected = (place + row) % 2 == 1 ? Color::whiteColor() : kRowBackground;
            EXPECT_EQ(cell->backgroundColor(), expected) << "section " << section << " row " << row;
            EXPECT_EQ(cell->contentView().backgroundColor(), expected);
        }
        place += rows;
    }
    EXPECT_GT(sectionsStartingOdd, 0) << "the case needs a section that starts at an odd place";
}

struct SkipCase {
    const char* name;
    bool loadBeforeShown;
    bool inhibited;
};

// A level holding one entry opens it at once, and coming back from it goes
// past the level 0.1 s after it shows again; "inhibitPushout" keeps it.
TEST_F(BVBaseListTest, ALevelOfOneEntryIsSkippedBothWaysUnlessInhibited) {
    fake.library().makeAlbums(12);
    const SkipCase cases[] = {
        {"the entry arrives while the level shows", false, false},
        {"the entry arrives before the level shows", true, false},
        {"skipping inhibited", false, true},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        AppState::add(Value::boolean(c.inhibited), Value("inhibitPushout"));
        auto root = std::make_shared<ViewController>();
        auto navigation = showInTab(root);
        // Genre 2 of the library has one artist.
        auto level = std::make_shared<SkippingArtists>("Pop", Value::dictionary({{"genre_id", 2}}), 4);
        if (c.loadBeforeShown) {
            ASSERT_TRUE(loaded(*level));
        }
        navigation->pushViewController(level, false);
        advance(0.1);
        ASSERT_TRUE(loaded(*level));
        ASSERT_EQ(level->count(), 1);
        advance(0.5);
        if (c.inhibited) {
            EXPECT_EQ(level->next, nullptr);
            EXPECT_EQ(navigation->topViewController(), level.get());
            tabs().setViewControllers({});
            continue;
        }
        ASSERT_NE(level->next, nullptr);
        EXPECT_EQ(navigation->topViewController(), level->next.get());

        navigation->popViewControllerAnimated(false);
        advance(0.05);
        EXPECT_EQ(navigation->topViewController(), level.get());
        advance(0.1);
        EXPECT_EQ(navigation->topViewController(), root.get());
        advance(0.5);
        tabs().setViewControllers({});
    }
}

// While the artists load the banner shows count / total; once dismissed no
// banner comes back before the load completes, the next load brings it back.
// It hides while the screen is covered.
TEST_F(BVBaseListTest, TheCacheProgressShowsCountOverTotalAndADismissalHoldsUntilComplete) {
    fake.library().makeAlbums(2100);  // 700 artists: pages of 100, 500 and 100
    auto screen = artistsRoot();
    auto navigation = showInTab(screen);
    ASSERT_TRUE(runUntil([&] { return screen->count() == 100 && !screen->list()->isSorting(); }));
    RunLoop::main().drain();
    HVCacheProgress* banner = screen->cacheProgress();
    ASSERT_NE(banner, nullptr);
    EXPECT_DOUBLE_EQ(banner->progress()->progress(), 100.0 / 700);
    EXPECT_EQ(banner->view().superview(), &navigation->view());
    EXPECT_FALSE(banner->view().isHidden());

    auto cover = std::make_shared<ViewController>();
    navigation->pushViewController(cover, false);
    EXPECT_TRUE(banner->view().isHidden()) << "hidden while the screen is covered";
    navigation->popViewControllerAnimated(false);
    EXPECT_FALSE(banner->view().isHidden());

    banner->dismissMe();
    EXPECT_EQ(screen->cacheProgress(), nullptr);
    ASSERT_TRUE(loadUntil([&] { return screen->count() == 600 && !screen->list()->isSorting(); }));
    RunLoop::main().drain();
    EXPECT_EQ(screen->cacheProgress(), nullptr) << "dismissed for this load";
    ASSERT_TRUE(loaded(*screen));
    EXPECT_EQ(screen->cacheProgress(), nullptr);

    screen->refreshView(1);
    ASSERT_TRUE(loadUntil([&] { return screen->count() == 100 && !screen->list()->isSorting(); }));
    RunLoop::main().drain();
    ASSERT_NE(screen->cacheProgress(), nullptr) << "the next load has its banner";
    ASSERT_TRUE(loaded(*screen));
    RunLoop::main().drain();
    EXPECT_EQ(screen->cacheProgress(), nullptr) << "dismissed at completion";
}

struct ErrorCase {
    const char* name;
    const char* listError;  // nullptr: the list has none
    const char* expected;
};

// A failed load shows one banner with the list's error text, else the
// connection's; the rows stay. A second failure adds no second banner.
TEST_F(BVBaseListTest, AFailedLoadShowsOneErrorBannerAndKeepsTheRows) {
    fake.library().makeAlbums(90);
    const ErrorCase cases[] = {
        {"the connection's text", nullptr, kConnectionError},
        {"the list's own text", "The library is being rescanned.", "The library is being rescanned."},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = shownArtists();
        std::vector<std::string> before = visibleTexts(*screen);
        if (c.listError) screen->list()->setLastError(Value(c.listError));

        for (int failure = 0; failure < 2; ++failure) {
            size_t asked = fake.library().queries("artists").size();
            fake.library().injectFault("artists", FakeQueryFault::Error, 0);
            fake.library().injectFault("artists", FakeQueryFault::Error, 0);
            screen->refreshView(0);
            // This load's end: the page and its retry both answered, and the
            // list failed. The failure before it leaves the list failed
            // meanwhile: a load still under way would meet the next step's
            // faults.
            ASSERT_TRUE(loadUntil([&] {
                return fake.library().queries("artists").size() == asked + 2 && exchangesEnded() &&
                       screen->list()->state() == HVBaseList::StateFailed;
            }));
            RunLoop::main().drain();
            std::vector<View*> banners = errorBanners(*screen);
            ASSERT_EQ(banners.size(), 1u) << "failure " << failure;
            EXPECT_EQ(labelTextIn(*banners.front()), c.expected);
            EXPECT_EQ(visibleTexts(*screen), before);
        }
        advance(16);
        EXPECT_TRUE(errorBanners(*screen).empty());
        tabs().setViewControllers({});
        HVArtists::releaseMaster();
    }
}

// The rows go with the server; the screen on show makes its list again a
// second later, from the new server. A screen of a tab not selected waits
// for its next appearance.
TEST_F(BVBaseListTest, AServerChangeDropsTheRowsAndTheShownScreenReturnsASecondLater) {
    fake.library().makeAlbums(90);
    auto genres = std::make_shared<BVGenres>("", Value());
    showInTab(genres);
    ASSERT_TRUE(loaded(*genres));
    auto screen = shownArtists();
    ASSERT_EQ(listRows(*screen), 30);

    auto otherServer = switchToOtherServer(21);
    RunLoop::main().drain();
    EXPECT_EQ(screen->list(), nullptr);
    EXPECT_EQ(listRows(*screen), 0);
    EXPECT_EQ(screen->count(), 0);
    EXPECT_EQ(visibleTexts(*screen), std::vector<std::string>{"All Albums"});
    EXPECT_EQ(genres->list(), nullptr);

    advance(0.95);
    EXPECT_EQ(screen->list(), nullptr);
    advance(0.1);
    ASSERT_NE(screen->list(), nullptr);
    ASSERT_TRUE(loaded(*screen, *other, *otherServer));
    std::vector<std::string> shown = visibleTexts(*screen);
    ASSERT_FALSE(shown.empty());
    shown.erase(shown.begin());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, artistNames(other->library().content()));
    EXPECT_EQ(genres->list(), nullptr) << "not selected: no list until it shows";
}

// Made on request: counts the overlays it made.
struct HelpMaker {
    int made = 0;
    std::weak_ptr<ViewController> last;
    BVBase::ContextHelp help(const std::string& key) {
        return {key, [this] {
                    ++made;
                    auto overlay = std::make_shared<ViewController>();
                    last = overlay;
                    return overlay;
                }};
    }
};

// The first list screen brings the context help a second after it shows,
// once in a run; help marked as seen never comes.
TEST_F(BVBaseListTest, TheContextHelpComesASecondAfterTheFirstListScreenOnce) {
    fake.library().makeAlbums(30);
    HelpMaker maker;
    Registration help = BVBase::setContextHelp(maker.help(kHelpKey));
    showInTab(artistsRoot());
    advance(0.85);
    EXPECT_EQ(tabs().modalViewController(), nullptr);
    advance(0.1);
    ASSERT_EQ(maker.made, 1);
    EXPECT_EQ(tabs().modalViewController(), maker.last.lock());
    EXPECT_EQ(tabs().modalViewController()->modalPresentationStyle(), ModalPresentationStyle::FormSheet);
    tabs().dismissModalViewControllerAnimated(false);

    showInTab(std::make_shared<BVGenres>("", Value()));
    advance(2);
    EXPECT_EQ(maker.made, 1) << "once in a run";
    EXPECT_EQ(tabs().modalViewController(), nullptr);

    // Another run, the help marked as seen.
    BVBase::resetClassStateForTesting();
    AppState::add(Value("1.0"), Value(kHelpKey));
    showInTab(artistsRoot());
    advance(2);
    EXPECT_EQ(maker.made, 1);
}

// Until the help overlay exists nothing is shown, and nothing is marked:
// the overlay comes with the first list screen after it is installed.
TEST_F(BVBaseListTest, WithoutAHelpOverlayNothingIsShownOrMarked) {
    fake.library().makeAlbums(30);
    showInTab(artistsRoot());
    advance(2);
    EXPECT_EQ(tabs().modalViewController(), nullptr);

    HelpMaker maker;
    Registration help = BVBase::setContextHelp(maker.help(kHelpKey));
    showInTab(std::make_shared<BVGenres>("", Value()));
    advance(1.05);
    EXPECT_EQ(maker.made, 1);
    EXPECT_NE(tabs().modalViewController(), nullptr);
    tabs().dismissModalViewControllerAnimated(false);
}

}  // namespace
}  // namespace hv
