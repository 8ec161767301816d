// The current playlist's loading: when the page reloads, how it merges the
// pages it receives, and how it lays the rows out in sections.

#include "PlaylistTestSupport.h"
#include "Platform/UI/Label.h"

namespace hv {
namespace {

using NPUIPlaylistLoadTest = PlaylistTest;

// A page of the status reply: the tracks from start, as "Title start".
Value statusPage(int start, int count, int total, const char* prefix = "Title ", double timestamp = 5) {
    // The arguments are not checked against each other: the loop fills in count entries even where
    // total is lower. The merging cases use this to send four entries with a total of 2, or a page
    // starting at 5 of 2.
    Value loop = Value::array();
    for (int i = start; i < start + count; ++i)
        loop.addObject(Value::dictionary({{"playlist index", i}, {"title", std::string(prefix).append(std::to_string(i))}}));
    return Value::dictionary({{"playlist_tracks", total},
                              {"playlist_timestamp", timestamp},
                              {"playlist_cur_index", "0"},
                              {"playlist_loop", loop}});
}

TEST_F(NPUIPlaylistLoadTest, ThePlaylistComesInPagesOf25) {
    kitchenPlays(generatedPlaylist(60), 0);
    // The last request asks for what remains, not for a full page: 60 tracks less the 50 already
    // asked for leaves 10.
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"0 25", "25 25", "50 10"}));
    EXPECT_EQ(heldTitles(), titlesOf(generatedPlaylist(60)));
}

// Nothing while the timestamp is not newer and the count and player are
// the same; any one changing reloads, unless the player's inhibit is raised.
TEST_F(NPUIPlaylistLoadTest, TheReloadDecision) {
    kitchenPlays(generatedPlaylist(30), 0);
    // Read after the first load, so that the cases can name timestamps one below and one above
    // what the page really holds.
    double held = page->timestamp();
    HVPlayer* study = player(7, "Study");
    struct Case {
        const char* what;
        double timestamp;
        int tracks;
        HVPlayer* current;
        bool inhibited;
        bool reloads;
    } cases[] = {
        {"nothing changed", held, 30, kitchenPlayer, false, false},
        {"an older timestamp", held - 1, 30, kitchenPlayer, false, false},
        {"a newer timestamp", held + 1, 30, kitchenPlayer, false, true},
        {"another count", held, 29, kitchenPlayer, false, true},
        {"another player", held, 30, study, false, true},
        {"inhibited", held, 28, kitchenPlayer, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The player is switched before the inhibit is raised and before messages are counted, so
        // that the check below runs with the case's player and inhibit already in place.
        HVPlayer::setCurrentPlayer(c.current);
        if (c.inhibited) c.current->addInhibit(false);
        forgetSent();
        // Messages recorded up to here, such as those of an earlier case, are skipped by starting
        // the search at this position.
        size_t before = fake.cometdMessages().size();
        page->checkPlaylistWithTimestamp(c.timestamp, c.tracks);
        ASSERT_TRUE(quiet());
        bool asked = false;
        for (size_t i = before; i < fake.cometdMessages().size(); ++i) {
            // A request is a pair: the player's id, then the list of command words. Both are
            // compared, so a status query sent to the other player does not pass for a reload of
            // the current one.
            Value request = fake.cometdMessages()[i].message["data"]["request"];
            asked = asked || (request.objectAtIndex(0).stringValue() == c.current->playerID() &&
                              request.objectAtIndex(1).objectAtIndex(0).stringValue() == "status");
        }
        EXPECT_EQ(asked, c.reloads);
        // The inhibit would otherwise outlast its case and hold back later reloads of the same
        // player.
        if (c.inhibited) c.current->resetInhibit(true);
        // The server's playlist never changes here, so even the case that reports 29 tracks ends
        // with 30 rows. Waiting for them gives the next case a fully loaded page to start from.
        // The study's case is not waited for, as 30 is the kitchen's count.
        if (c.reloads && c.current == kitchenPlayer) {
            ASSERT_TRUE(loadedAll(30));
        }
    }
}

TEST_F(NPUIPlaylistLoadTest, MergingPages) {
    // The pages are merged in the order listed. For example, four A rows followed by a page at
    // index 1 with a total of 2 first lose A2 and A3, then B1 replaces A1. The timestamp stays 7
    // although the second page carries 8, because that page does not start at index 0.
    struct Case {
        const char* what;
        std::vector<Value> pages;
        std::vector<std::string> titles;
        double timestamp;
    } cases[] = {
        {"index 0 sets the timestamp", {statusPage(0, 2, 4, "A", 7)}, {"A0", "A1"}, 7},
        {"a page past the held rows appends",
         {statusPage(0, 2, 4, "A", 7), statusPage(2, 2, 4, "A", 8)},
         {"A0", "A1", "A2", "A3"},
         7},
        {"a page within the held rows replaces",
         {statusPage(0, 4, 4, "A", 7), statusPage(1, 2, 4, "B", 8)},
         {"A0", "B1", "B2", "A3"},
         7},
        {"a page longer than the held tail extends",
         {statusPage(0, 3, 5, "A", 7), statusPage(2, 3, 5, "B", 8)},
         {"A0", "A1", "B2", "B3", "B4"},
         7},
        {"a smaller total drops rows first",
         {statusPage(0, 4, 4, "A", 7), statusPage(1, 1, 2, "B", 8)},
         {"A0", "B1"},
         7},
        {"no tracks and no loop empties the list",
         {statusPage(0, 4, 4, "A", 7), Value::dictionary({{"playlist_tracks", 0}})},
         {},
         7},
        {"a count as text", {statusPage(0, 2, 2, "A", 7).copy()}, {"A0", "A1"}, 7},
        {"entries past the total are left out", {statusPage(0, 4, 2, "A", 7)}, {"A0", "A1"}, 7},
        {"a page wholly past the total is ignored",
         {statusPage(0, 2, 2, "A", 7), statusPage(5, 2, 2, "B", 8)},
         {"A0", "A1"},
         7},
        {"an entry that is no dictionary keeps its place", {statusPage(0, 3, 3, "A", 7)}, {"-", "A1", "A2"}, 7},
    };
    // These two cases are altered by position, so inserting or reordering cases above means
    // adjusting the numbers: 9 is the entry that is no dictionary, 6 the count as text.
    cases[9].pages[0]["playlist_loop"].replaceObjectAtIndex(0, Value("junk"));
    cases[6].pages[0].setObject(Value("2"), Value("playlist_tracks"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new page for each case starts with no rows and no timestamp, and is fed directly,
        // without the fake server.
        auto fresh = std::make_shared<NPUIPlaylistPad>();
        for (const Value& data : c.pages) fresh->popTracks(data);
        std::vector<std::string> titles;
        // The dash stands for an entry without a title to read, so that a kept place can be told
        // from a dropped one.
        for (const Value& track : fresh->theList().items())
            titles.push_back(track.isDictionary() ? track["title"].stringValue() : "-");
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(fresh->timestamp(), c.timestamp);
    }
}

// A page past the end of the held rows would leave a gap, and a current
// track appended past it would stand at another track's place: edits would
// then name other tracks. Neither is taken; the gap is loaded again.
TEST_F(NPUIPlaylistLoadTest, RowsNeverStandAtAnotherTracksPlace) {
    kitchenPlays(generatedPlaylist(30), 0);
    forgetSent();
    // The total of 2 cuts the 30 held rows down to two. The next page starts at 5, which would
    // leave places 2 to 4 empty, so the count must stay at 2.
    page->popTracks(statusPage(0, 2, 2, "Gap ", page->timestamp()));
    page->popTracks(statusPage(5, 2, 30, "Gap ", page->timestamp()));
    EXPECT_EQ(page->heldCount(), 2);
    page->popCurrentTrack(Value::dictionary({{"playlist index", 40}, {"title", "Beyond"}}));
    page->popCurrentTrack(Value::dictionary({{"title", "No index"}}));
    for (int index = 0; index < page->heldCount(); ++index) {
        Value track = page->trackAt(index);
        // Rows without an index of their own cannot be compared and are passed over.
        if (track["playlist index"]) {
            EXPECT_EQ(track["playlist index"].intValue(), index) << index;
        }
    }
    ASSERT_TRUE(loadedAll(30));
    ASSERT_FALSE(pagesAsked().empty());
    // The reload starts from the first track, not from the place where the gap began.
    EXPECT_EQ(pagesAsked().front(), "0 25");
    EXPECT_EQ(heldTitles(), titlesOf(generatedPlaylist(30)));
}

// A load under way when the current player changes would finish with the
// old player's tracks: it starts over for the new player.
TEST_F(NPUIPlaylistLoadTest, APlayerChangeRestartsALoadUnderWay) {
    FakePlayer study = FakePlayer::study();
    study.playlist = Value::array();
    for (int i = 0; i < 40; ++i) study.playlist.addObject(Value::dictionary({{"title", "Study " + std::to_string(i)}}));
    kitchenPlays(generatedPlaylist(60), 0);
    fake.playerModel().addPlayer(study);
    // The player is added on the server's side, so the app has to learn of it before it can be
    // made current.
    ASSERT_TRUE(runUntil([&] { return HVPlayer::findPlayer(study.id) != nullptr; }));
    serverChangesPlaylist([](FakePlayer& kitchen) { kitchen.playlist.addObject(generatedTrack(60)); });
    ASSERT_TRUE(runUntil([&] { return page->heldCount() == 61 || page->trackAt(0)["playlist index"]; }));
    ASSERT_TRUE(quiet());
    HVPlayer* studyPlayer = HVPlayer::findPlayer(study.id);
    ASSERT_TRUE(studyPlayer);
    HVPlayer::setCurrentPlayer(studyPlayer);
    ASSERT_TRUE(loadedAll(40));
    EXPECT_EQ(heldTitles().front(), "Study 0");
    EXPECT_EQ(heldTitles().back(), "Study 39");
    // Time runs on after the new list is complete, so that a late page of the kitchen's 61 tracks
    // would show up as a wrong count or last title.
    advance(2, 0.5);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(page->heldCount(), 40);
    EXPECT_EQ(heldTitles().back(), "Study 39");
}

TEST_F(NPUIPlaylistLoadTest, SectionsOf25AndAnIndexAbove100) {
    kitchenPlays(generatedPlaylist(25), 0);
    // A playlist that exactly fills its sections is followed by an empty one: 25 tracks give a
    // full section 0 and a section 1 without rows.
    EXPECT_EQ(table().numberOfSections(), 2);
    EXPECT_EQ(table().numberOfRowsInSection(0), 25);
    EXPECT_EQ(table().numberOfRowsInSection(1), 0);
    EXPECT_FALSE(table().showsSectionIndex());

    serverChangesPlaylist([](FakePlayer& kitchen) { kitchen.playlist = generatedPlaylist(101); });
    ASSERT_TRUE(loadedAll(101));
    // Four full sections hold tracks 0 to 99, and the fifth holds the single track at index 100.
    EXPECT_EQ(table().numberOfSections(), 5);
    std::vector<std::string> headers;
    for (int section = 0; section < 5; ++section) headers.push_back(page->titleForHeaderInSection(table(), section));
    // A header is the index of its section's first track, 25 times the section number, and is left
    // blank for the first section.
    EXPECT_EQ(headers, (std::vector<std::string>{"", "25", "50", "75", "100"}));
    // Sections starting at a multiple of 100 show their hundreds, so 0 gives "0" and 100 gives
    // "1"; those between show a dot.
    EXPECT_EQ(table().sectionIndexTitles(), (std::vector<std::string>{"0", " .", " .", " .", "1"}));
    EXPECT_TRUE(table().showsSectionIndex());
    auto* duration = dynamic_cast<Label*>(cellAt(100)->contentView().viewWithTag(NPUIPlaylistPad::kDurationTag));
    ASSERT_TRUE(duration);
    // The trailing blanks are part of the label's text, so the comparison needs them.
    EXPECT_EQ(duration->text(), "2:40   ");
}

TEST_F(NPUIPlaylistLoadTest, ARowSaysWhatItPlays) {
    kitchenPlays(FakePlayer::sampleAlbum(), 0);
    EXPECT_EQ(cellAt(0)->accessibilityLabel(), "Now Playing. 1. Study in A. Peer Tone Ensemble from Sine Studies. 0:15");
    // A row that is not playing keeps the separator after the empty playing mark, hence the
    // leading full stop. The number spoken is the track's index plus one.
    EXPECT_EQ(cellAt(1)->accessibilityLabel(), ". 2. Study in C. Peer Tone Ensemble from Sine Studies. 0:12");
}

}  // namespace
}  // namespace hv
