/*
 * Runs HVSearch against the fake server and checks three things: the sections and rows it shows,
 * the states its owner hears, and the queries that reach the wire. A short search ends with one
 * reply; a long one first reports its hits as StateAdded, then sends a titles query after a delay
 * and reports StateComplete. The tests move the fixture's clock by hand, so they can look just
 * before and just after that delay. They read results only once the owner has been called, because
 * replies arrive asynchronously.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <tuple>

#include "Classes/library/HVSearch.h"
#include "Classes/appstate/AppState.h"
#include "TrackListWireTest.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

using Names = std::vector<std::string>;
using Spans = std::vector<std::pair<int, int>>;

// Half-open range, so 0, 3 gives the album rows and 3, 6 the track rows of a six-row list. The
// names must reach at least up to the end index; nothing here checks it.
Names slice(const Names& names, size_t from, size_t to) {
    return Names(names.begin() + long(from), names.begin() + long(to));
}

// Three albums whose name order is not their artist order; one has no year.
FakeLibraryContent songs() {
    FakeLibraryContent content;
    content.artists = {{1, "Zed"}, {2, "Ann"}};
    content.genres = {{1, "Rock"}};
    // Each album title and each track title contains "Songs", and no artist or genre does, so that
    // search gives three albums, three tracks and two empty sections. "Alpha" matches one album
    // and no track.
    const std::tuple<const char*, int, int, const char*> albums[] = {
        {"Alpha Songs", 1, 2005, "Songs of Zed"},
        {"Beta Songs", 2, 1990, "Songs of Ann"},
        {"Gamma Songs", 2, 0, "More Songs"}};
    int id = 0;
    for (const auto& [title, artistId, year, track] : albums) {
        FakeAlbum album;
        album.id = ++id;
        album.title = title;
        album.artistId = artistId;
        album.genreId = 1;
        album.year = year;
        content.albums.push_back(album);
        FakeTrack song;
        song.id = 10 * id;
        song.title = track;
        song.albumId = id;
        song.tracknum = 1;
        content.tracks.push_back(song);
    }
    return content;
}

// Each search made here reports to the same owner, so its recorded states are cleared first and
// ownerHeard(1) means the first call of the new search.
class SearchTest : public TrackListWireTest {
protected:
    std::shared_ptr<HVSearch> newSearch() {
        owner.states.clear();
        return HVSearch::initWithTarget(&owner, owner.action());
    }
    // The album master is filled from the fake library, so the content must be set before this is
    // called. It has to be complete before a search starts, or the album hits would have no artist
    // and year to take.
    void loadAlbumMaster() {
        HVAlbums::albumsMaster();
        ASSERT_TRUE(loadUntil([] { return HVAlbums::masterList()->state() == HVBaseList::StateComplete; }));
    }
};

// Four sections in category order; a category the reply leaves out is
// {-1, 0}. The table's offset is a leading row in each section.
TEST_F(SearchTest, AShortSearchHasOneSectionPerCategoryInOrder) {
    auto search = newSearch();
    EXPECT_EQ(search->state(), 0);
    search->startLoading("Study", false);
    ASSERT_TRUE(ownerHeard(1));
    EXPECT_EQ(owner.states, std::vector<int>{HVBaseList::StateComplete});
    EXPECT_EQ(ranges(search->indexes()), (Spans{{-1, 0}, {0, 1}, {-1, 0}, {1, 3}}));
    EXPECT_EQ(column(*search, "album"), (Names{"Sine Studies", "", "", ""}));
    EXPECT_EQ(column(*search, "track"), (Names{"", "Study in A", "Study in C", "Study in E"}));
    EXPECT_EQ(search->numentries(), 4);
    EXPECT_EQ(library().pages("search"), (Spans{{0, HVSearch::kShortPage}}));
    EXPECT_TRUE(library().queries("search").front().words.containsObject("term:Study"));

    // With the leading row counted, the list row is first + row - 1: {3, 3} gives 1 + 3 - 1 = 3.
    // Without it, {3, 2} gives 1 + 2 = 3.
    EXPECT_EQ(search->rowForIndexPath({1, 1}, true), 0);
    EXPECT_EQ(search->rowForIndexPath({3, 3}, true), 3);
    EXPECT_EQ(search->rowForIndexPath({3, 2}, false), 3);
    EXPECT_EQ(search->entryForIndexPath({3, 2}, true)["track"], Value("Study in C"));
    // In turn: a row in an empty section, one past the three tracks, a section that does not
    // exist, and the leading row itself, which stands for no entry.
    for (const IndexPath& outside : std::vector<IndexPath>{{0, 1}, {3, 4}, {4, 0}, {1, 0}})
        EXPECT_EQ(search->rowForIndexPath(outside, true), -1) << outside[0] << "," << outside[1];
    EXPECT_EQ(HVSearch::searchCategory(3), "track");
    EXPECT_EQ(HVSearch::searchCategory(4), std::nullopt);
}

// The album hits get artist and year from the album master (no year "0")
// and the order the user chose; the long search then puts the tracks of a
// title search in place of its track hits, in the same order, and completes.
TEST_F(SearchTest, ALongSearchReplacesItsTrackHitsWithSortedTitles) {
    library().setContent(songs());
    loadAlbumMaster();
    struct Case {
        bool byName;
        Names albums, artists, years, tracks;
    };
    // By artist, year and album, Gamma precedes Beta because a missing year sorts before 1990. The
    // tracks differ: Ann's two come with Beta's before Gamma's in the first case, and the second
    // case orders them by title.
    const Case cases[] = {
        {false,
         {"Gamma Songs", "Beta Songs", "Alpha Songs"},
         {"Ann", "Ann", "Zed"},
         {"", "1990", "2005"},
         {"Songs of Ann", "More Songs", "Songs of Zed"}},
        {true,
         {"Alpha Songs", "Beta Songs", "Gamma Songs"},
         {"Zed", "Ann", "Ann"},
         {"2005", "1990", ""},
         {"More Songs", "Songs of Ann", "Songs of Zed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byName ? "albumsortAlbum" : "artist, year, album");
        AppState::add(Value::boolean(c.byName), Value("albumsortAlbum"));
        // Both passes use one library, so the records are cleared to make front() and pages()
        // speak of this pass alone.
        library().clearRecords();
        auto search = newSearch();
        search->startLoading("Songs", true);
        ASSERT_TRUE(ownerHeard(1));
        EXPECT_EQ(owner.states.back(), HVBaseList::StateAdded);
        EXPECT_EQ(ranges(search->indexes()), (Spans{{-1, 0}, {0, 3}, {-1, 0}, {3, 3}}));
        EXPECT_EQ(slice(column(*search, "album"), 0, 3), c.albums);
        EXPECT_EQ(slice(column(*search, "artist"), 0, 3), c.artists);
        EXPECT_EQ(slice(column(*search, "year"), 0, 3), c.years);
        EXPECT_EQ(library().pages("search"), (Spans{{0, HVSearch::kLongPage}}));

        // The two steps bracket the delay: at 0.09 seconds no titles query may have gone out, at
        // 0.11 it must have.
        clock->advance(0.09);
        ASSERT_TRUE(quiet());
        EXPECT_TRUE(library().queries("titles").empty()) << "before its time";
        advance(0.02, 0.02);
        ASSERT_TRUE(ownerHeard(2));
        EXPECT_EQ(owner.states.back(), HVBaseList::StateComplete);
        EXPECT_EQ(ranges(search->indexes()), (Spans{{-1, 0}, {0, 3}, {-1, 0}, {3, 3}}));
        // The replaced rows carry their text under "title", where the hits of a search carry it
        // under "track". The section still spans {3, 3}, as three titles took the place of three
        // hits.
        EXPECT_EQ(slice(column(*search, "title"), 3, 6), c.tracks);
        EXPECT_EQ(slice(column(*search, "album"), 0, 3), c.albums);
        Value words = library().queries("titles").front().words;
        for (const char* word : {"sort:title", "tags:altes", "search:Songs"})
            EXPECT_TRUE(words.containsObject(word)) << word;
        EXPECT_EQ(library().pages("titles"), (Spans{{0, HVSearch::kTracksPage}}));
    }
}

// What the server holds back until the test lets it go: the tracks query of
// a long search (the server's thread waits, so everything after it waits too).
class HeldTracks {
public:
    explicit HeldTracks(FakeMusicServer& fake) {
        // The handler runs on the server's thread while the test reads the count from its own,
        // hence the mutex around both fields.
        fake.scriptCommand({"titles"}, [this](const FakeCommand&) {
            std::unique_lock lock(mutex_);
            ++asked_;
            // Waiting gives up the mutex, so asked() can see the query while it is held. The
            // predicate lets a query through at once if release() came first, and the time limit
            // keeps a failing test from hanging.
            released_.wait_for(lock, std::chrono::duration<double>(kPatience), [this] { return release_; });
            // No album or track of songs() has this id or title, so the row would stand out if a
            // later search showed it.
            Value stale = Value::dictionary({{"id", 99}, {"title", "Stale"}});
            return FakeReply::result(Value::dictionary({{"count", 1}, {"titles_loop", Value::array({stale})}}));
        });
    }
    // A test that stops early at a failed assertion must not leave the server's thread waiting out
    // the time limit.
    ~HeldTracks() { release(); }
    int asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    int asked_ = 0;
    bool release_ = false;
};

// A search started while the long one before waits for its tracks, or
// awaits their reply, shows its own hits alone.
TEST_F(SearchTest, ASearchStartedAgainDropsWhatTheOneBeforeAwaits) {
    library().setContent(songs());
    HeldTracks held(fake);
    auto search = newSearch();
    // The order of the passes matters: the release is permanent, and the count of queries must
    // still be 0 after the first pass and 1 after the second.
    for (bool tracksAsked : {false, true}) {
        SCOPED_TRACE(tracksAsked ? "tracks asked for" : "tracks not asked for yet");
        owner.states.clear();
        search->startLoading("Songs", true);
        ASSERT_TRUE(ownerHeard(1));
        if (tracksAsked) {
            advance(HVSearch::kTracksDelay, HVSearch::kTracksDelay);
            // Waits until the server really holds the query; otherwise the second search could
            // start before the first had anything on the way.
            ASSERT_TRUE(runUntil([&] { return held.asked() == 1; }));
        }
        search->startLoading("Alpha", false);
        // Released only after the new search has started, so the old reply arrives when it no
        // longer belongs to the current search.
        if (tracksAsked) held.release();
        ASSERT_TRUE(ownerHeard(2));
        // Long enough for a tracks query left over from the first search to become due, which
        // would show in the count or in the owner's states.
        advance(1.0);
        ASSERT_TRUE(quiet());
        // StateAdded is from the long search and StateComplete from the short one; a third entry
        // would mean the dropped search had still reported.
        EXPECT_EQ(owner.states, (std::vector<int>{HVBaseList::StateAdded, HVBaseList::StateComplete}));
        EXPECT_EQ(column(*search, "album"), Names{"Alpha Songs"});
        EXPECT_EQ(ranges(search->indexes()), (Spans{{-1, 0}, {0, 1}, {-1, 0}, {-1, 0}}));
        EXPECT_EQ(held.asked(), tracksAsked ? 1 : 0);
    }
}

// Cancelled while its tracks are due, the list asks for nothing more and its
// owner hears nothing more.
TEST_F(SearchTest, ACancelledLongSearchNeverAsksForItsTracks) {
    library().setContent(songs());
    auto search = newSearch();
    search->startLoading("Songs", true);
    ASSERT_TRUE(ownerHeard(1));
    search->cancel();
    advance(1.0);
    ASSERT_TRUE(quiet());
    EXPECT_TRUE(library().queries("titles").empty());
    EXPECT_EQ(owner.states.size(), 1u);
}

}  // namespace
}  // namespace hv
