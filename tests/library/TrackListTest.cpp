/*
 * Checks how track lists divide their rows into sections, build the letter index above them and
 * handle a reload. The album tests fill the fake library from short specs and load through
 * tracksByAlbum, so the rows pass through the server's titles query. The playlist test scripts the
 * raw reply instead, because it needs malformed rows. All of them wait on the owner's recorded
 * states, which accumulate until a test clears them.
 */
#include <gtest/gtest.h>

#include "Classes/library/HVPlaylistTracks.h"
#include "Classes/library/HVTrackList.h"
#include "TrackListWireTest.h"

namespace hv {
namespace {

using Spans = std::vector<std::pair<int, int>>;

// The track numbers decide both how many tracks the album gets and what their ids are.
struct AlbumSpec {
    std::string title;
    std::vector<int> tracknums;
    int genreId = 1;
};

// Albums of one artist, their tracks numbered as given.
FakeLibraryContent albumsOf(const std::vector<AlbumSpec>& specs) {
    FakeLibraryContent content;
    content.artists = {{1, "Artist"}};
    content.genres = {{1, "Rock"}, {2, "Jazz"}};
    int id = 0;
    for (const AlbumSpec& spec : specs) {
        FakeAlbum album;
        album.id = ++id;
        album.title = spec.title;
        album.artistId = 1;
        album.genreId = spec.genreId;
        // Artist and year are the same for each album, so only title and track number can set the
        // order.
        album.year = 2000;
        content.albums.push_back(album);
        for (int tracknum : spec.tracknums) {
            FakeTrack track;
            // Keeps ids unique across albums as long as track numbers stay below 100: track 3 of
            // the second album is 203.
            track.id = id * 100 + tracknum;
            track.title = "Track " + std::to_string(tracknum);
            track.albumId = id;
            track.tracknum = tracknum;
            content.tracks.push_back(track);
        }
    }
    return content;
}

class TrackListTest : public TrackListWireTest {
protected:
    // The tracks by album, as the album screens ask for them.
    std::shared_ptr<HVTrackList> tracksByAlbum(const Value& criterion = Value()) {
        // loadedCompletely looks at the owner's last state, so a test that calls this twice must
        // clear owner.states in between, or the first list's StateComplete would end the wait for
        // the second.
        auto list =
            HVBaseList::initWithCriterion<HVTrackList>(criterion, SortAlbumTrackNumber, &owner, owner.action(), 100);
        EXPECT_TRUE(list);
        EXPECT_TRUE(loadedCompletely());
        return list;
    }
    static std::vector<std::string> keys(const HVBaseList& list) {
        std::vector<std::string> titles;
        // A section without a key shows as "(none)", which keeps it distinct from one whose key is
        // empty.
        for (const auto& section : list.indexes()) titles.push_back(section->key().value_or("(none)"));
        return titles;
    }
};

// One section per album: names that differ in case only, or by a leading
// ignored article, are one run, titled as its first track spells it.
TEST_F(TrackListTest, SectionsAreRunsOfOneIndexTextRegardlessOfCaseAndArticles) {
    library().setContent(
        albumsOf({{"Abbey Road", {1, 2}}, {"abbey road", {1}}, {"Beatles", {1}}, {"The Beatles", {2, 3}}}));
    auto list = tracksByAlbum();

    // Six rows in two runs: three spelled either way as Abbey Road, then three of Beatles with or
    // without the article. The lower-case album's only track sorts first, so its spelling becomes
    // the title.
    EXPECT_EQ(ranges(list->indexes()), (Spans{{0, 3}, {3, 3}}));
    EXPECT_EQ(keys(*list), (std::vector<std::string>{"abbey road", "Beatles"}));
    EXPECT_EQ(list->indexArray(), (std::vector<std::string>{" .", " ."}));
    EXPECT_EQ(list->metaIndex(), nullptr);
    EXPECT_EQ(column(*list, "album"), (std::vector<std::string>{"abbey road", "Abbey Road", "Abbey Road", "Beatles",
                                                                "The Beatles", "The Beatles"}));
    Value query = library().queries("titles").front().words;
    EXPECT_TRUE(query.containsObject("sort:tracknum"));
    EXPECT_TRUE(query.containsObject("tags:alted"));
}

// Above nine sections the letters lead to runs of sections: "#" and each
// letter up to the last one's, the empty ones shared, the last counting the
// sections left (not their rows).
TEST_F(TrackListTest, TheMetaIndexMapsLettersToSectionsAboveNineSections) {
    // Two tracks per album keep sections and rows apart: ten sections but twenty rows, so a count
    // of rows in the index would show.
    library().setContent(albumsOf({{"1999", {1, 2}},
                                   {"Abbey Road", {1, 2}},
                                   {"Aja", {1, 2}},
                                   {"Bad", {1, 2}},
                                   {"Cars", {1, 2}},
                                   {"Moon Safari", {1, 2}},
                                   {"The Nightfly", {1, 2}},
                                   {"Revolver", {1, 2}},
                                   {"Zappa in New York", {1, 2}},
                                   {"Zebra", {1, 2}, 2}}));
    auto all = tracksByAlbum();
    ASSERT_EQ(all->indexes().size(), 10u);
    ASSERT_TRUE(all->metaIndex());
    // Each pair is the first section and the number of sections: "1999" falls under "#", and A
    // covers sections 1 and 2. The whole index has 27 entries, "#" and 26 letters. "The Nightfly"
    // counts under N, and Z holds the 10 - 8 = 2 sections left.
    Spans expected = {{0, 1}, {1, 2}, {3, 1}, {4, 1}};
    expected.insert(expected.end(), 9, {-1, 0});  // D to L
    expected.insert(expected.end(), {{5, 1}, {6, 1}});
    expected.insert(expected.end(), 3, {-1, 0});  // O to Q
    expected.push_back({7, 1});
    expected.insert(expected.end(), 7, {-1, 0});  // S to Y
    expected.push_back({8, 2});
    EXPECT_EQ(ranges(*all->metaIndex()), expected);
    // Entry 4 is D, the first letter without an album; the comparison is of pointers, so it must
    // be the one shared empty section.
    EXPECT_EQ(all->metaIndex()->at(4), HVIndexElement::emptySection());

    owner.states.clear();
    // Only "Zebra" has the other genre, so the filter leaves nine sections, the largest number
    // that still gets no letter index.
    auto rock = tracksByAlbum(Value::dictionary({{"genre_id", 1}}));
    EXPECT_EQ(rock->indexes().size(), 9u);
    EXPECT_EQ(rock->metaIndex(), nullptr);
    EXPECT_TRUE(library().queries("titles").back().words.containsObject("genre_id:1"));
}

// Rows that are no track with an id are dropped and not counted; a reload
// that finds the same total keeps the rows, another total replaces them.
TEST_F(TrackListTest, PlaylistTracksDropRowsWithoutIdAndKeepAnUnchangedReload) {
    auto track = [](int id, const char* title) { return Value::dictionary({{"id", id}, {"title", title}}); };
    // The server's count of 5 includes the row without an id and the plain text, so the list must
    // end with 3 entries rather than trust that number.
    Value reply = Value::dictionary(
        {{"count", 5},
         {"playlisttracks_loop",
          Value::array({track(4, "Study in A"), Value::dictionary({{"title", "no id"}}), "a text",
                        track(5, "Study in C"), track(6, "Study in E")})}});
    fake.scriptCommand({"playlists", "tracks"}, reply);
    auto list = HVBaseList::initWithCriterion<HVPlaylistTracks>(Value::dictionary({{"playlist_id", 9}}),
                                                                SortPlaylistPosition, &owner, owner.action(), 100);
    ASSERT_TRUE(loadUntil([&] { return !owner.states.empty(); }));
    EXPECT_EQ(owner.states, std::vector<int>{HVBaseList::StateComplete});
    EXPECT_EQ(column(*list, "title"), (std::vector<std::string>{"Study in A", "Study in C", "Study in E"}));
    EXPECT_EQ(list->numentries(), 3);
    EXPECT_EQ(ranges(list->indexes()), (Spans{{0, 3}}));
    Value words = lastWordsOf("playlists");
    EXPECT_TRUE(words.containsObject("playlist_id:9"));
    EXPECT_TRUE(words.containsObject("tags:altesdK"));

    list->refreshList(0);
    // The states are not cleared here, so the wait is for a second entry; the last state alone
    // would already be StateComplete from the first load.
    ASSERT_TRUE(loadUntil([&] { return owner.states.size() == 2; }));
    EXPECT_EQ(owner.states.back(), HVBaseList::StateUnchanged);
    EXPECT_EQ(list->count(), 3);

    // The total goes from 5 to 1, which makes the reload replace the rows instead of reporting
    // StateUnchanged.
    Value changed = Value::dictionary({{"count", 1}, {"playlisttracks_loop", Value::array({track(7, "Low Square")})}});
    fake.scriptCommand({"playlists", "tracks"}, changed);
    list->refreshList(0);
    ASSERT_TRUE(loadUntil([&] { return owner.states.size() == 3; }));
    EXPECT_EQ(owner.states.back(), HVBaseList::StateComplete);
    EXPECT_EQ(column(*list, "title"), std::vector<std::string>{"Low Square"});
}

}  // namespace
}  // namespace hv
