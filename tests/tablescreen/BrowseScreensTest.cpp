#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/browse/BVAlbums.h"
#include "Classes/browse/BVArtists.h"
#include "Classes/browse/BVGenres.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVArtists.h"
#include "Classes/library/HVGenres.h"
#include "Classes/library/HVSortedAlbums.h"
#include "Classes/views/HVCacheProgress.h"
#include "ListScreenTestSupport.h"
#include "Platform/UI/ProgressView.h"

namespace hv {
namespace {

// A catalogue root screen: what it lists, and how the library names it.
struct Catalogue {
    const char* name;
    std::function<std::shared_ptr<BVBase>()> make;
    const char* elementKey;
    std::function<std::map<std::string, int>(const FakeLibraryContent&)> entries;  // name -> id
    std::function<void()> releaseMaster;
};

const Catalogue kCatalogues[] = {
    {"artists", [] { return std::make_shared<BVArtists>("", Value()); }, "artist_id",
     [](const FakeLibraryContent& content) {
         std::map<std::string, int> named;
         for (const FakeArtist& artist : content.artists) named[artist.name] = artist.id;
         return named;
     },
     &HVArtists::releaseMaster},
    {"genres", [] { return std::make_shared<BVGenres>("", Value()); }, "genre_id",
     [](const FakeLibraryContent& content) {
         std::map<std::string, int> named;
         for (const FakeGenre& genre : content.genres) named[genre.name] = genre.id;
         return named;
     },
     &HVGenres::releaseMaster},
};

// A master screen, the library command its master loads with and the
// stored copy it starts from. The albums in artist order take their master
// as they are made, before they are in a navigation stack to show a banner in.
struct MasterScreen {
    const char* name;
    const char* command;
    std::function<std::shared_ptr<BVBase>()> make;
    CatalogueMaster& (*catalogue)();
    bool bannerOverStoredRows = true;
};

const MasterScreen kMasterScreens[] = {
    {"artists", "artists", [] { return std::make_shared<BVArtists>("", Value()); }, &HVArtists::catalogue},
    {"genres", "genres", [] { return std::make_shared<BVGenres>("", Value()); }, &HVGenres::catalogue},
    {"albums", "albums", [] { return BVAlbums::initWithRootTitle<BVAlbums>("", Value()); }, &HVAlbums::catalogue},
    {"albums in artist order", "albums", [] { return BVAlbums::initSortedWithTitle<BVAlbums>("", 0); },
     &HVSortedAlbums::catalogue, false},
};

// The artist and genre screens on what the fake server's library holds, and
// on what a server may send that it should not.
class BrowseScreensTest : public ListScreenTest {
protected:
    // Each list row as its cell shows it, with its element text.
    static std::map<std::string, std::string> shownRows(BVBase& screen) {
        std::map<std::string, std::string> rows;
        TableView& table = screen.tableView();
        for (int section = screen.offsetItem() ? 1 : 0; section < screen.numberOfSectionsInTableView(table); ++section) {
            for (int row = 0; row < screen.numberOfRowsInSection(table, section); ++row) {
                auto cell = screen.cellForRowAtIndexPath(table, {section, row});
                rows[cell->textLabel().text()] = screen.getElementForIndexPath({section, row});
            }
        }
        return rows;
    }
    bool spinnerShown(BVBase& screen) const { return shared.spinnerView->superview() == &screen.view(); }
    // The list told its screen of its first answer, whatever it was.
    bool answered(BVBase& screen) {
        return loadUntil([&] {
            HVBaseList* list = screen.list();
            return list && list->state() != 0 && !list->isLoading() && !list->isSorting();
        });
    }
    // A returning start: the screen's master made from the copy a first run
    // stored, its check (set up by beforeCheck) held back until the full
    // banner over the stored rows has been seen; then the check goes on.
    std::shared_ptr<BVBase> shownFromStoredCopy(const MasterScreen& master,
                                                const std::function<void()>& beforeCheck = {}) {
        auto first = master.make();
        showInTab(first);
        EXPECT_TRUE(loaded(*first));
        EXPECT_TRUE(master.catalogue().storeList());
        tabs().setViewControllers({});
        master.catalogue().releaseMaster();
        advance(1);

        if (beforeCheck) beforeCheck();
        fake.holdCommands({master.command});
        auto screen = master.make();
        showInTab(screen);
        EXPECT_EQ(screen->count(), first->count()) << "the stored rows, at once";
        HVCacheProgress* banner = screen->cacheProgress();
        if (master.bannerOverStoredRows) {
            EXPECT_TRUE(banner && banner->progress()->progress() == 1.0);
        }
        fake.holdCommands({"nothing held"});
        while (fake.releaseHeld(FakeMusicServer::Held::Oldest)) {}
        return screen;
    }
    // "artists" answers these rows, all in one page.
    void scriptArtists(Value rows) {
        int count = int(rows.count());
        fake.scriptCommand({"artists"}, Value::dictionary({{"count", count}, {"artists_loop", rows}}));
    }
};

struct LibraryCase {
    const char* name;
    int albums;  // -1: the captured library
};

// Every artist and genre once, by its name, its element text naming its id,
// whatever the library's size; no "Loading..." once they are there.
TEST_F(BrowseScreensTest, ArtistsAndGenresShowEveryEntryOfALibraryOfAnySize) {
    const LibraryCase libraries[] = {{"captured", -1}, {"empty", 0},      {"one album", 1},
                                     {"25 artists", 75}, {"26 artists", 78}, {"700 artists", 2100}};
    for (const LibraryCase& library : libraries) {
        if (library.albums < 0) {
            fake.library().setContent(FakeLibraryContent::captured());
        } else {
            fake.library().makeAlbums(library.albums);
        }
        FakeLibraryContent content = fake.library().content();
        for (const Catalogue& catalogue : kCatalogues) {
            SCOPED_TRACE(std::string(library.name) + ", " + catalogue.name);
            catalogue.releaseMaster();
            auto screen = catalogue.make();
            showInTab(screen);
            ASSERT_TRUE(loaded(*screen));
            std::map<std::string, std::string> expected;
            for (const auto& [name, id] : catalogue.entries(content))
                expected[name] = std::string(catalogue.elementKey) + ":" + std::to_string(id);
            EXPECT_EQ(shownRows(*screen), expected);
            EXPECT_EQ(listRows(*screen), int(expected.size()));
            EXPECT_FALSE(spinnerShown(*screen));
            EXPECT_TRUE(errorBanners(*screen).empty());
            tabs().setViewControllers({});
        }
    }
}

// A first page that fails (and fails again when tried once more) leaves
// an empty list under the connection's error.
TEST_F(BrowseScreensTest, AFailedFirstPageShowsTheErrorBannerOverAnEmptyTable) {
    fake.library().makeAlbums(90);
    for (const Catalogue& catalogue : kCatalogues) {
        SCOPED_TRACE(catalogue.name);
        std::string command = std::string(catalogue.name);
        fake.library().injectFault(command, FakeQueryFault::Error, 0);
        fake.library().injectFault(command, FakeQueryFault::Error, 0);
        auto screen = catalogue.make();
        showInTab(screen);
        ASSERT_TRUE(loadUntil([&] { return screen->list()->state() == HVBaseList::StateFailed; }));
        RunLoop::main().drain();
        std::vector<View*> banners = errorBanners(*screen);
        ASSERT_EQ(banners.size(), 1u);
        EXPECT_EQ(labelTextIn(*banners.front()), kConnectionError);
        EXPECT_EQ(listRows(*screen), 0);
        EXPECT_FALSE(spinnerShown(*screen));
        tabs().setViewControllers({});
    }
}

// A genre's artists that never come: "Loading..." stays while the person
// scrolls, the screen goes back and goes; the next genre loads.
TEST_F(BrowseScreensTest, AStalledLoadKeepsLoadingWhileTheScreenScrollsAndGoesBack) {
    fake.library().makeAlbums(90);
    auto genres = std::make_shared<BVGenres>("", Value());
    auto navigation = showInTab(genres);
    ASSERT_TRUE(loaded(*genres));
    fake.library().injectFault("artists", FakeQueryFault::Stall, 0);
    window->layoutIfNeeded();
    ASSERT_TRUE(driver->tap(*genres->tableView().cellForRowAtIndexPath({0, 0}))) << driver->problem();
    advance(0.5);
    std::weak_ptr<ViewController> stalled = navigation->viewControllers().back();
    auto* artists = dynamic_cast<BVArtists*>(navigation->topViewController());
    ASSERT_NE(artists, nullptr);
    advance(3);
    EXPECT_NE(driver->findByText("Loading..."), nullptr);
    EXPECT_TRUE(spinnerShown(*artists));

    auto allAlbums = [&] {
        window->layoutIfNeeded();
        return artists->tableView().cellForRowAtIndexPath({0, 0});
    };
    for (double dy : {300, -300}) {
        ASSERT_NE(allAlbums(), nullptr);
        ASSERT_TRUE(driver->drag(*allAlbums(), {0, dy})) << driver->problem();
    }
    EXPECT_NE(driver->findByText("Loading..."), nullptr);
    ASSERT_NE(allAlbums(), nullptr);
    ASSERT_TRUE(driver->swipe(*allAlbums(), SwipeRight)) << driver->problem();
    advance(1);
    EXPECT_EQ(navigation->topViewController(), genres.get());
    EXPECT_TRUE(stalled.expired());

    window->layoutIfNeeded();
    ASSERT_TRUE(driver->tap(*genres->tableView().cellForRowAtIndexPath({0, 1}))) << driver->problem();
    advance(0.5);
    auto* next = dynamic_cast<BVArtists*>(navigation->topViewController());
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(loaded(*next));
    EXPECT_GT(listRows(*next), 0);
    EXPECT_FALSE(spinnerShown(*next));
    EXPECT_EQ(driver->findByText("Loading..."), nullptr);
}

// The count says there are rows, the page holds none: an empty table, no
// "Loading...", no error.
TEST_F(BrowseScreensTest, AMissingLoopKeyOrAnEmptyPageGivesAnEmptyTable) {
    fake.library().makeAlbums(90);
    for (FakeQueryFault fault : {FakeQueryFault::MissingLoop, FakeQueryFault::EmptyPage}) {
        for (const Catalogue& catalogue : kCatalogues) {
            SCOPED_TRACE(std::string(catalogue.name) + (fault == FakeQueryFault::MissingLoop ? ", no loop" : ", empty"));
            catalogue.releaseMaster();
            fake.library().injectFault(catalogue.name, fault, 0);
            auto screen = catalogue.make();
            showInTab(screen);
            ASSERT_TRUE(answered(*screen));
            RunLoop::main().drain();
            EXPECT_EQ(listRows(*screen), 0);
            EXPECT_EQ(screen->numberOfSectionsInTableView(screen->tableView()), screen->offsetItem() ? 28 : 27);
            EXPECT_FALSE(spinnerShown(*screen));
            EXPECT_TRUE(errorBanners(*screen).empty());
            tabs().setViewControllers({});
        }
    }
}

// Rows whose name is missing or a number sort under "#" and show no text;
// the others stay under their letters.
TEST_F(BrowseScreensTest, ARowWithoutANameOrWithANumberForItShowsUnderTheNumberSign) {
    Value rows = Value::array();
    for (int i = 0; i < 28; ++i)
        rows.addObject(Value::dictionary({{"id", 100 + i}, {"artist", std::string(1, char('A' + i % 26)) + " band"}}));
    rows.addObject(Value::dictionary({{"id", 900}}));
    rows.addObject(Value::dictionary({{"id", 901}, {"artist", 1969}}));
    scriptArtists(rows);
    auto screen = artistsRoot();
    showInTab(screen);
    ASSERT_TRUE(loaded(*screen));
    TableView& table = screen->tableView();
    ASSERT_EQ(listRows(*screen), 30);
    ASSERT_EQ(screen->numberOfRowsInSection(table, 1), 2);
    EXPECT_EQ(screen->titleForHeaderInSection(table, 1), "#");
    std::vector<std::string> elements;
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(screen->cellForRowAtIndexPath(table, {1, row})->textLabel().text(), "");
        elements.push_back(screen->getElementForIndexPath({1, row}));
    }
    std::sort(elements.begin(), elements.end());
    EXPECT_EQ(elements, (std::vector<std::string>{"artist_id:900", "artist_id:901"}));
    EXPECT_EQ(screen->numberOfRowsInSection(table, 2), 2) << "A";
    EXPECT_EQ(screen->cellForRowAtIndexPath(table, {2, 0})->textLabel().text(), "A band");
}

// A server that claims far more artists than it sends: the progress stays
// a fraction.
TEST_F(BrowseScreensTest, ACountFarAboveTheRowsKeepsTheProgressAFraction) {
    Value rows = Value::array();
    for (int i = 0; i < 30; ++i) rows.addObject(Value::dictionary({{"id", i + 1}, {"artist", "Band " + std::to_string(i)}}));
    fake.scriptCommand({"artists"}, [rows](const FakeCommand& command) {
        if (command.word(1) != "0") return FakeReply::noAnswer();
        return FakeReply::result(Value::dictionary({{"count", 100000}, {"artists_loop", rows}}));
    });
    auto screen = artistsRoot();
    showInTab(screen);
    ASSERT_TRUE(loadUntil([&] { return screen->count() == 30 && !screen->list()->isSorting(); }));
    RunLoop::main().drain();
    ASSERT_NE(screen->cacheProgress(), nullptr);
    EXPECT_DOUBLE_EQ(screen->cacheProgress()->progress()->progress(), 30 / 100000.0);
    EXPECT_EQ(listRows(*screen), 30);
}

// A returning start: the banner over a master screen's stored rows goes
// when the server's first page finds the library unchanged.
TEST_F(BrowseScreensTest, AStoredCopyTheServerConfirmsLeavesNoBannerOverTheMasterScreen) {
    fake.library().makeAlbums(300);
    for (const MasterScreen& master : kMasterScreens) {
        SCOPED_TRACE(master.name);
        auto screen = shownFromStoredCopy(master);
        ASSERT_TRUE(loadUntil([&] { return screen->list()->state() == HVBaseList::StateUnchanged; }));
        advance(1);
        EXPECT_EQ(screen->cacheProgress(), nullptr);
        tabs().setViewControllers({});
        master.catalogue().releaseMaster();
    }
}

// The check of a stored copy fails: the stored rows stay, the banner goes
// and the error banner tells.
TEST_F(BrowseScreensTest, AStoredCopyWhoseCheckFailsLeavesNoBannerOverTheMasterScreen) {
    fake.library().makeAlbums(300);
    for (const MasterScreen& master : {kMasterScreens[0], kMasterScreens[1]}) {
        SCOPED_TRACE(master.name);
        // The first page fails, and so does its one retry.
        auto screen = shownFromStoredCopy(master, [&] {
            for (int attempt = 0; attempt < 2; ++attempt)
                fake.library().injectFault(master.command, FakeQueryFault::Error, 0);
        });
        int stored = screen->count();
        ASSERT_TRUE(loadUntil([&] { return screen->list()->state() == HVBaseList::StateFailed; }));
        advance(1);
        EXPECT_EQ(screen->cacheProgress(), nullptr);
        EXPECT_EQ(screen->count(), stored) << "the stored rows stay";
        EXPECT_EQ(errorBanners(*screen).size(), 1u);
        tabs().setViewControllers({});
        master.catalogue().releaseMaster();
    }
}

// The first server's artists stop loading when another server becomes
// current; only the new server's come.
TEST_F(BrowseScreensTest, AServerChangeMidLoadLeavesNoRowOfTheOldServer) {
    fake.library().makeAlbums(2100);
    fake.library().injectFault("artists", FakeQueryFault::Stall, 1);
    auto screen = artistsRoot();
    showInTab(screen);
    ASSERT_TRUE(loadUntil([&] { return screen->count() == 100 && !screen->list()->isSorting(); }));

    auto otherServer = switchToOtherServer(21);
    RunLoop::main().drain();
    EXPECT_EQ(listRows(*screen), 0);
    advance(1.05);
    ASSERT_TRUE(loaded(*screen, *other, *otherServer));
    advance(3);
    std::map<std::string, std::string> shown = shownRows(*screen);
    std::vector<std::string> names;
    for (const auto& [name, element] : shown) names.push_back(name);
    EXPECT_EQ(names, artistNames(other->library().content()));
}

}  // namespace
}  // namespace hv
