/*
 * Checks how a list divides its rows into sections, orders them and fetches them from the server
 * page by page. The first fixture hands finished rows to a list and reads sections, index titles
 * and row positions straight back, with no wait. The second lets lists load from the fake server:
 * a test creates a list, turns the clock on until the list reaches a state, then compares its
 * rows, the pages the server recorded and the calls the owner received. Sorting runs on other
 * threads and its result rejoins the list on the main loop, so a test that looks at order also
 * waits for the sort to end.
 */
#include <gtest/gtest.h>

#include "Classes/library/HVBaseList.h"
#include "Classes/server/HVCometdLoader.h"
#include "Classes/appstate/AppState.h"
#include "Platform/Foundation/WorkerThreads.h"
#include "LibraryTestSupport.h"
#include "tests/support/ProcessOfItsOwn.h"

namespace hv {
namespace {

// A plain query list of the server's albums, paged 100 then 200; with the
// server's index texts ("textkey", tag "s") or without; in the list's order
// or the newest first.
template <bool withIndexTexts, bool newestFirst = false>
class AlbumQueryOf : public HVBaseList {
public:
    Value cmdLoadDict() const override {
        // The template flag changes only what the server is asked for. The list's own mode stays
        // as given at creation, so with newestFirst the pages arrive in one order and have to be
        // sorted into another.
        Value sort = newestFirst ? Value("new") : Value(sortKey());
        return Value::dictionary(
            {{"cmd", Value::array({"albums"})},
             {"params", Value::dictionary({{"sort", sort}, {"tags", withIndexTexts ? "ljywags" : "ljywag"}})}});
    }
    std::string loopIdentifier() const override { return "albums_loop"; }

private:
    // The constructor is private, so the factories of HVBaseList, which need this friendship, are
    // the way to make one.
    friend class HVBaseList;
    AlbumQueryOf() = default;
};
using AlbumQuery = AlbumQueryOf<false>;
using IndexedAlbumQuery = AlbumQueryOf<true>;
using NewestFirstAlbumQuery = AlbumQueryOf<false, true>;

// Ids count from 1 in the order given, so a row's id still tells its first position after the rows
// have moved.
Value rowsOf(const std::vector<std::string>& texts, const std::string& key = "album") {
    Value rows = Value::array();
    int id = 0;
    for (const std::string& text : texts) rows.addObject(Value::dictionary({{"id", ++id}, {key, text}}));
    return rows;
}

// Reduces each section to its first row and its row count. Keys are left out, so tests that care
// about them read indexes() directly.
std::vector<std::pair<int, int>> sectionsOf(const HVBaseList& list) {
    std::vector<std::pair<int, int>> sections;
    for (const auto& section : list.indexes()) sections.emplace_back(section->first(), section->count());
    return sections;
}

std::vector<std::string> textsOf(const HVBaseList& list, const std::string& key = "album") {
    std::vector<std::string> texts;
    for (const Value& row : list.theList().items()) texts.push_back(rowText(row, key));
    return texts;
}

// Sections and side index of rows shown as given (a stored copy), on a
// current server that knows no library.
class ListSectionsTest : public ServerTest {
protected:
    // The letters test depends on both articles: "The Beatles" has to land under B and "A Flock"
    // under F.
    void SetUp() override {
        ServerTest::SetUp();
        AppState::add(Value::array({"The", "A"}), Value("ignoredarticles"));
        server = HVServer::initWithURLString("127.0.0.1:1");
        HVServer::setCurrentServer(server.get());
    }
    // Passing rows makes the list show them without waiting for a page. The lists of one test
    // share the owner, so its records add up from one call to the next.
    std::shared_ptr<AlbumQuery> show(const Value& rows, int mode) {
        return HVBaseList::initWithCriterion<AlbumQuery>(Value(), mode, &owner, owner.action(), 10, rows);
    }
    std::shared_ptr<HVServer> server;
    // The action captures this owner's address, so the owner has to outlive the lists that call
    // it. As a fixture member it outlasts the locals of a test body.
    ListOwner owner;
};

TEST_F(ListSectionsTest, AShortListIsOneSectionAndANumberedOneChunksOf25Or50) {
    auto few = show(rowsOf(std::vector<std::string>(20, "x")), SortAlbum);
    EXPECT_EQ(sectionsOf(*few), (std::vector<std::pair<int, int>>{{0, 20}}));
    EXPECT_EQ(few->indexes()[0]->key(), std::string());
    EXPECT_EQ(few->state(), HVBaseList::StateAdded);
    // The main loop has not been run since the list was made, so this one call came during
    // creation.
    EXPECT_EQ(owner.states.size(), 1u);

    auto thousand = show(rowsOf(std::vector<std::string>(1000, "x")), SortNew);
    // 1000 rows in chunks of 25 give 40 sections. The last starts at 39 * 25 = 975 and has that
    // row number as its key.
    ASSERT_EQ(thousand->indexes().size(), 40u);
    EXPECT_EQ(thousand->indexes()[39]->key(), std::string("975"));
    EXPECT_EQ(thousand->indexes()[39]->count(), 25);
    // Titles count hundreds and the chunks between get a dot: the fifth chunk starts at 4 * 25 =
    // 100 and reads "1".
    std::vector<std::string> titles = thousand->indexArray();
    EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + 5),
              (std::vector<std::string>{"0", " .", " .", " .", "1"}));

    // One row above 1000 doubles the chunk to 50: 20 full sections and a last one holding the
    // single row 1000. Row 100 now starts the third chunk, so "1" moves up to the third title.
    auto more = show(rowsOf(std::vector<std::string>(1001, "x")), SortNew);
    ASSERT_EQ(more->indexes().size(), 21u);
    EXPECT_EQ(more->indexes()[20]->count(), 1);
    titles = more->indexArray();
    EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + 4),
              (std::vector<std::string>{"0", " .", "1", " ."}));
}

TEST_F(ListSectionsTest, LettersSkipArticlesAndShareTheEmptySection) {
    std::vector<std::string> texts = {"Bach", "The Beatles", "Cream", "The Doors", "A Flock", "Fleetwood"};
    // These bring the list to 30 rows, enough to be divided by letter. The 20 rows of the test
    // above stayed one section.
    for (int i = 0; i < 24; ++i) texts.push_back("Zappa " + std::to_string(i));
    auto list = show(rowsOf(texts), SortAlbum);
    const auto& sections = list->indexes();
    // "#" and "A" have no rows; the first row is counted into "B".
    ASSERT_GE(sections.size(), 27u);
    EXPECT_EQ(sections[0], HVIndexElement::emptySection());
    EXPECT_EQ(sections[1], HVIndexElement::emptySection());
    EXPECT_EQ(std::make_pair(sections[2]->first(), sections[2]->count()), std::make_pair(0, 2));  // B
    EXPECT_EQ(std::make_pair(sections[3]->first(), sections[3]->count()), std::make_pair(2, 1));  // C
    EXPECT_EQ(std::make_pair(sections[6]->first(), sections[6]->count()), std::make_pair(4, 2));  // F: "A Flock"
    EXPECT_EQ(std::make_pair(sections[26]->first(), sections[26]->count()), std::make_pair(6, 24));  // Z
    EXPECT_TRUE(list->hasSectionForKey("B"));
    EXPECT_FALSE(list->hasSectionForKey("E"));
    // Section 1 is the empty "A", so it has no row to give. With the flag true, section numbers
    // are one higher than in indexes(): 4 means sections[3], "C", whose first row is 2.
    EXPECT_EQ(list->rowForIndexPath(IndexPath{1, 0}, false), -1);
    EXPECT_EQ(list->rowForIndexPath(IndexPath{4, 0}, true), 2);
    // Row 5 is "Fleetwood". "F" is section 6 and starts at row 4, so the row within it is 5 - 4 =
    // 1.
    EXPECT_EQ(list->indexPathForRow(5), (IndexPath{6, 1}));

    // 30 rows would be enough for letters, but when no text begins with one the result is a single
    // section, without empty letters behind it.
    auto digits = show(rowsOf(std::vector<std::string>(30, "1999")), SortAlbum);
    EXPECT_EQ(sectionsOf(*digits), (std::vector<std::pair<int, int>>{{0, 30}}));
}

TEST_F(ListSectionsTest, RowsSortByTheModesKeysWithArticlesDiacriticsAndNumbers) {
    ListSortContext context{{"The"}, {"album"}, HVBaseList::kQueryCompareOptions};
    Value rows = rowsOf({"10 Songs", "Fleetwood", "The Eagles", "Émile", "2 Songs", "The", "the end"});
    auto& items = rows.mutableItems();
    std::stable_sort(items.begin(), items.end(),
                     [&](const Value& a, const Value& b) { return compareListRows(a, b, context) < 0; });
    std::vector<std::string> sorted;
    for (const Value& row : items) sorted.push_back(rowText(row, "album"));
    // "The Eagles" sorts as "Eagles" and "Émile" as if it had no accent, so both come before
    // "Fleetwood". "The" alone has nothing after the article and stays under T. "the end" stays
    // there too: the article is matched with its case, otherwise the row would sort as "end",
    // ahead of "Fleetwood".
    EXPECT_EQ(sorted, (std::vector<std::string>{"2 Songs", "10 Songs", "The Eagles", "Émile", "Fleetwood", "The", "the end"}));

    // Track numbers as numbers; rows without one last, by id.
    ListSortContext tracks{{}, {"tracknum"}, HVBaseList::kQueryCompareOptions};
    // One track number is text and the other an integer, yet 2 comes before 10, so id 8 precedes
    // id 9. Compared as text, "10" would come first.
    Value numbered = Value::array({Value::dictionary({{"id", 9}, {"tracknum", "10"}}), Value::dictionary({{"id", 7}}),
                                   Value::dictionary({{"id", 3}}), Value::dictionary({{"id", 8}, {"tracknum", 2}})});
    auto& all = numbered.mutableItems();
    std::stable_sort(all.begin(), all.end(),
                     [&](const Value& a, const Value& b) { return compareListRows(a, b, tracks) < 0; });
    std::vector<int64_t> ids;
    for (const Value& row : all) ids.push_back(row["id"].longLongValue());
    EXPECT_EQ(ids, (std::vector<int64_t>{8, 9, 3, 7}));
}

// ---- loading from the server

class ListLoadingTest : public LibraryTest {
protected:
    // Without rows the list has to load from the server, and nothing arrives until the caller runs
    // the loop and turns the clock on.
    std::shared_ptr<AlbumQuery> query(int mode = SortAlbum, const Value& rows = Value()) {
        return HVBaseList::initWithCriterion<AlbumQuery>(Value(), mode, &owner, owner.action(), 10, rows);
    }
    ListOwner owner;
};

TEST_F(ListLoadingTest, PagesArriveSortedAndSectionedUntilComplete) {
    fake.library().makeAlbums(450);
    auto list = query();
    // StateComplete does not by itself say that the rows are in order, because a sort can still be
    // running. Checks of order or sections need both conditions.
    ASSERT_TRUE(loadUntil([&] { return list->state() == HVBaseList::StateComplete && !list->isSorting(); }));
    // The first page asks for 100 rows and later ones for up to 200. The last is cut to what
    // remains: 450 - 300 = 150.
    EXPECT_EQ(fake.library().pages("albums"), (std::vector<std::pair<int, int>>{{0, 100}, {100, 200}, {300, 150}}));
    EXPECT_EQ(list->count(), 450);
    EXPECT_EQ(list->numentries(), 450);
    std::vector<std::string> texts = textsOf(*list);
    // Built from the list's own articles and options, so the check uses the same order as the list
    // did.
    ListSortContext context{list->ignoredarticles(), {"album"}, list->compareOptions()};
    EXPECT_TRUE(std::is_sorted(list->theList().items().begin(), list->theList().items().end(),
                               [&](const Value& a, const Value& b) { return compareListRows(a, b, context) < 0; }));
    EXPECT_EQ(owner.states.back(), HVBaseList::StateComplete);
    EXPECT_EQ(owner.states.front(), HVBaseList::StateAdded);
}

// The server sends the newest first, the list sorts by album: rows move as
// each page is sorted in, and the sections still are those of the same rows
// divided at once.
TEST_F(ListLoadingTest, SectionsFollowRowsThatMoveAsPagesAreSortedIn) {
    fake.library().makeAlbums(450);
    auto list = HVBaseList::initWithCriterion<NewestFirstAlbumQuery>(Value(), SortAlbum, &owner, owner.action(), 10);
    ASSERT_TRUE(loadUntil([&] { return list->state() == HVBaseList::StateComplete && !list->isSorting(); }));
    ListOwner other;
    // The copy keeps the two lists from sharing rows. Its rows are already in order and are
    // divided in one go, which gives the sections to compare with.
    auto atOnce = HVBaseList::initWithCriterion<AlbumQuery>(Value(), SortAlbum, &other, other.action(), 10,
                                                            list->theList().deepCopy());
    EXPECT_EQ(sectionsOf(*list), sectionsOf(*atOnce));
    // Keeps the comparison meaningful: two lists of one section each would be equal as well.
    EXPECT_GT(list->indexes().size(), 20u);
}

// The program's end cuts a sort under way short, its rows going nowhere.
// The end begins as the one page's sort starts, before the main loop takes
// its rows: the page stays as the server sent it, the newest first. The case
// ends the program's workers: in a process of its own
// (tests/support/ProcessOfItsOwn.h).
TEST_F(ListLoadingTest, TheProgramsEndCutsASortUnderWayShort) {
    // In this style the child process starts the test program anew and runs this test from its
    // beginning, instead of going on from a fork of a process that already has threads. The child
    // therefore has its own fixture and fake server.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto endWhileSorting = [this] {
        // 50 albums fit in the first page of 100, so there is one page and one sort to cut short.
        fake.library().makeAlbums(50);
        auto list = HVBaseList::initWithCriterion<NewestFirstAlbumQuery>(Value(), SortAlbum, &owner, owner.action(), 10);
        // Not a turn more: the sort's rows would rejoin the list in it.
        if (!runUntil([] { return HVBaseList::sortsUnfinished() > 0; })) endTheProcess(false, "no sort began");
        WorkerThreads::shared().beginEnd();
        // A sort that was cut short must still be counted as ended, or this wait runs out. The
        // count shows that its page was kept whole.
        if (!runUntil(sortsEnded) || list->count() != 50) endTheProcess(false, "the page never came whole");
        ListSortContext context{list->ignoredarticles(), {"album"}, list->compareOptions()};
        bool sorted = std::is_sorted(list->theList().items().begin(), list->theList().items().end(),
                                     [&](const Value& a, const Value& b) { return compareListRows(a, b, context) < 0; });
        // Success means the rows are not in album order. This relies on the fake albums'
        // newest-first order differing from it.
        endTheProcess(!sorted, sorted ? "the sort went on past the end" : "the rows stay as they came");
    };
    EXPECT_EXIT(endWhileSorting(), testing::ExitedWithCode(0), "");
}

// Rows with the server's index texts are in the server's order already: the
// list keeps it and indexes by them.
TEST_F(ListLoadingTest, RowsWithTheServersIndexTextsKeepTheServersOrder) {
    fake.library().makeAlbums(300);
    auto list = HVBaseList::initWithCriterion<IndexedAlbumQuery>(Value(), SortAlbum, &owner, owner.action(), 10);
    ASSERT_TRUE(loadUntil([&] { return list->state() == HVBaseList::StateComplete && !list->isSorting(); }));
    // The list was created with SortAlbum. The index texts in the rows switch it to the server's
    // order.
    EXPECT_EQ(list->sort(), SortServerIndexed);
    std::vector<std::string> keys = textsOf(*list, "textkey");
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << testing::PrintToString(keys);
    // "#" and the letters A to Z make 27.
    EXPECT_EQ(list->indexes().size(), 27u);
}

TEST_F(ListLoadingTest, AReloadWithTheSameTotalKeepsTheRowsAndStops) {
    fake.library().makeAlbums(350);
    auto list = query();
    ASSERT_TRUE(loadUntil([&] { return list->state() == HVBaseList::StateComplete; }));
    // Forgets the pages of the first load, so that the check below sees the reload alone.
    fake.library().clearRecords();
    list->refreshList(0);
    ASSERT_TRUE(loadUntil([&] { return list->state() == HVBaseList::StateUnchanged; }));
    // Gives further pages time to be asked for. The total is still 350, so the first page has to
    // remain the only one.
    advance(5.0);
    EXPECT_EQ(fake.library().pages("albums"), (std::vector<std::pair<int, int>>{{0, 100}}));
    EXPECT_EQ(list->count(), 350);

    // Another total: the rows are replaced, page by page.
    fake.library().setAlbumCount(300);
    list->refreshList(0);
    // The count is part of the condition so that the wait cannot end while the old 350 rows are
    // still there.
    ASSERT_TRUE(loadUntil([&] { return list->state() == HVBaseList::StateComplete && list->count() == 300; }));
}

TEST_F(ListLoadingTest, AFailedPageIsTriedOnceMoreWhereItFailedAndThenTheListFails) {
    fake.library().makeAlbums(250);
    fake.library().injectFault("albums", FakeQueryFault::Error, 1);
    auto list = query();
    ASSERT_TRUE(loadUntil([&] { return list->state() == HVBaseList::StateComplete; }));
    EXPECT_EQ(list->count(), 250);
    std::vector<std::string> ids;
    for (const Value& row : list->theList().items()) ids.push_back(row["id"].description());
    std::sort(ids.begin(), ids.end());
    // std::unique finds only neighbouring repeats, hence the sort before it; ordering the ids as
    // text is enough for that. The count alone would miss a page loaded twice in place of another.
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "no row twice";

    // Two failures in a row: the list fails and tells its owner, keeping its rows.
    fake.library().injectFault("albums", FakeQueryFault::Error, 0);
    // A second fault is needed because the list recovers from a single one by asking again.
    fake.library().injectFault("albums", FakeQueryFault::Error, 0);
    list->refreshList(1);
    ASSERT_TRUE(loadUntil([&] { return list->state() == HVBaseList::StateFailed; }));
    EXPECT_EQ(owner.states.back(), HVBaseList::StateFailed);
}

TEST_F(ListLoadingTest, APageWithoutDataFailsAtOnce) {
    // A string where the list expects a dictionary. The script answers in place of the library,
    // which therefore records no page.
    fake.scriptCommand({"albums"}, Value("no dictionary"));
    auto list = query();
    ASSERT_TRUE(loadUntil([&] { return list->state() == HVBaseList::StateFailed; }));
    EXPECT_EQ(list->numentries(), 0);
    EXPECT_EQ(fake.library().pages("albums").size(), 0u);
}

TEST_F(ListLoadingTest, ACancelledOrClearedListGetsNoStaleSortBack) {
    // Many pages are still to come after the first 100 rows, so the cancel falls in the middle of
    // a load.
    fake.library().makeAlbums(3000);
    auto list = query();
    ASSERT_TRUE(loadUntil([&] { return list->count() >= 100; }));
    // Neither cancel() itself nor a reply or sort that ends later may call the owner again.
    size_t told = owner.states.size();
    list->cancel();
    advance(10.0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(owner.states.size(), told);
    // Counted only once everything is at rest, since a request already under way at the cancel may
    // still be recorded. Turning the clock on after that must add none.
    size_t pages = fake.library().pages("albums").size();
    advance(10.0);
    EXPECT_EQ(fake.library().pages("albums").size(), pages);

    // Rows cleared while their sort runs stay cleared.
    auto other = query();
    ASSERT_TRUE(loadUntil([&] { return other->count() >= 100; }));
    other->cancel();
    other->clearList();
    // Lets a sort that was running at the cancel hand back its rows, which the cleared list must
    // not take.
    ASSERT_TRUE(quiet());
    EXPECT_EQ(other->count(), 0);
}

TEST_F(ListLoadingTest, ADerivedListFollowsItsMastersNewRowsInItsOwnOrder) {
    fake.library().makeAlbums(60);
    auto master = query();
    ASSERT_TRUE(loadUntil([&] { return master->state() == HVBaseList::StateComplete; }));
    // The fixture's owner has already heard from the master, so waiting on it would end at once. A
    // separate owner shows when the derived list itself reports, and being declared first it
    // outlives that list.
    ListOwner follower;
    auto derived = HVBaseList::initWithMaster<AlbumQuery>(master.get(), Value(), SortYearAlbum, &follower,
                                                          follower.action(), 60);
    ASSERT_TRUE(loadUntil([&] { return !follower.states.empty(); }));
    EXPECT_EQ(derived->count(), 60);
    // A derived list compares with options of its own, not with those of the query list it
    // follows.
    EXPECT_EQ(derived->compareOptions(), HVBaseList::kDerivedCompareOptions);
}

}  // namespace
}  // namespace hv
