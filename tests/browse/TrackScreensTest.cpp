/*
 * Plays out gestures on track lists over a fake server and checks what reaches it or what the rows
 * then show. The tests that need a screen load it with shown or showInTab, change a mode, a player
 * or the library, and read the result back. Since the client learns of changes on the server by
 * messages, a test that changes the player waits with runUntil before it taps. The duration text
 * is checked by itself, without a server.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TrackScreenTestSupport.h"

namespace hv {
namespace {

// Each gesture of the command table as the words the server received.
TEST_F(TrackScreensTest, ATapSendsTheCommandOfItsModeAndList) {
    // One row of the table. The flag playlist picks the screen class, path is section and row, and
    // sent is compared as a whole, so an extra command, a missing one or a different order fails
    // the case.
    struct Case {
        const char* what;
        Value criterion;
        int sort;
        bool playlist;
        const char* mode;
        bool shuffling;
        IndexPath path;
        std::vector<Value> sent;
    };
    Value artist = item({{"artist_id", 4}});
    // Differs from artist only in _searchType. The same tap on {1, 1} then loads track 8 alone
    // instead of album 3 starting at its second track.
    Value artistTracks = item({{"artist_id", 4}, {"_searchType", "tracks"}});
    // Play loads the surrounding list and gives the start as play_index, which counts within the
    // section: {1, 1} of the artist's songs is track 8, sent as album_id:3 with play_index:1, not
    // as the fifth song of the list. Play next and Add to End on a track name just that track. In
    // a playlist section 0 is the special row, so {1, 1} is the second track, 5. Where shuffle has
    // to change, that command goes out before the load.
    const Case cases[] = {
        {"album, Play", sineStudies(), 64, false, "Play. Mode", false, {0, 1},
         {words({"playlistcontrol", "cmd:load", "album_id:2", "play_index:1"})}},
        {"album, Play on a shuffling player", sineStudies(), 64, false, "Play. Mode", true, {0, 1},
         {words({"playlist", "shuffle", 0}), words({"playlistcontrol", "cmd:load", "album_id:2", "play_index:1"})}},
        {"album, Play next", sineStudies(), 64, false, "Play next. Mode", false, {0, 1},
         {words({"playlistcontrol", "cmd:insert", "track_id:5"})}},
        {"album, Add to End", sineStudies(), 64, false, "Add to End. Mode", false, {0, 2},
         {words({"playlistcontrol", "cmd:add", "track_id:6"})}},
        {"artist's songs by album, second album", artist, 128, false, "Play. Mode", false, {1, 1},
         {words({"playlistcontrol", "cmd:load", "artist_id:4", "album_id:3", "play_index:1"})}},
        {"a search's tracks play one by one", artistTracks, 128, false, "Play. Mode", false, {1, 1},
         {words({"playlistcontrol", "cmd:load", "track_id:8"})}},
        {"playlist, Play", evening(), 0x200000, true, "Play. Mode", false, {1, 1},
         {words({"playlistcontrol", "cmd:load", "playlist_id:9", "play_index:1"})}},
        {"playlist, Play next", evening(), 0x200000, true, "Play next. Mode", false, {1, 1},
         {words({"playlistcontrol", "cmd:insert", "track_id:5"})}},
        {"playlist's special row, Play", evening(), 0x200000, true, "Play. Mode", false, {0, 0},
         {words({"playlist", "shuffle", 1}), words({"playlistcontrol", "cmd:load", "playlist_id:9", "play_index:0"})}},
        {"playlist's special row, Add to End", evening(), 0x200000, true, "Add to End. Mode", false, {0, 0},
         {words({"playlistcontrol", "cmd:add", "playlist_id:9"})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<BVTracks> screen;
        if (c.playlist) {
            screen = shown<BVPlaylistsTracks>("Evening", c.criterion, c.sort);
        } else {
            screen = shown<BVTracksPad>("Tracks", c.criterion, c.sort);
        }
        chooseMode(*screen, c.mode);
        // The fake player shuffles, so that no status of an earlier case's play says otherwise.
        int shuffle = c.shuffling ? 1 : 0;
        fake.playerModel().changePlayer(FakePlayer::kitchen().id, [&](FakePlayer& player) { player.shuffle = shuffle; });
        // The change is made on the fake server, so the client's own player must catch up first. A
        // tap before that could send or omit the shuffle command according to the previous case's
        // state.
        ASSERT_TRUE(runUntil([&] { return HVPlayer::currentPlayer()->shuffle() == shuffle; }));
        EXPECT_EQ(tap(*screen, c.path), c.sent);
    }
}

// The player is removed after the list has loaded, so there are rows to tap but nothing to play
// them on.
TEST_F(TrackScreensTest, WithoutACurrentPlayerATapSendsNothing) {
    auto screen = shown<BVTracksPad>("Sine Studies", sineStudies(), 64);
    fake.playerModel().removePlayer(FakePlayer::kitchen().id);
    ASSERT_TRUE(runUntil([] { return HVPlayer::currentPlayer() == nullptr; }));
    // Two ways into playing are tried, the tap on a row and the direct call for a single item.
    screen->didSelectRowAtIndexPath(screen->tableView(), {0, 1});
    screen->singleItemPlayWithIndexPath({0, 0});
    // The condition is never true, so this simply lets time pass for a wrongly sent command to
    // arrive. Its result says nothing and is ignored.
    runUntil([] { return false; }, 0.2);
    // The second element of a request holds the command words, the first of which is the command's
    // name. Loading the list also left messages here, so just playlistcontrol is ruled out rather
    // than all traffic.
    for (const FakeBayeuxMessage& message : fake.cometdMessages())
        EXPECT_NE(message.message["data"]["request"].objectAtIndex(1).objectAtIndex(0), Value("playlistcontrol"));
}

// The special row names what a tap does, with the total once it is known.
TEST_F(TrackScreensTest, TheSpecialRowFollowsTheModeAndTheTotal) {
    auto screen = std::make_shared<BVPlaylistsTracks>("Evening", evening(), 0x200000);
    // The view is built but not yet put in a tab, and the cell is configured by hand, to see the
    // text while no total is known.
    screen->view();
    auto before = screen->specialTableviewCellWithReuseIdentifier("SpecialCell");
    screen->configureSpecialCell(*before, {0, 0});
    EXPECT_EQ(label(*before, BVBase::kLabelTag)->text(), "Play shuffled");
    showInTab(screen);
    ASSERT_TRUE(loaded(*screen));
    window->layoutIfNeeded();
    TableViewCell* special = screen->tableView().cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(special);
    EXPECT_EQ(label(*special, BVBase::kLabelTag)->text(), "Play shuffled (3) ");
    ASSERT_TRUE(special->accessoryView());
    EXPECT_EQ(special->accessoryView()->tag(), BVTracks::kShuffleMarkTag);
    // Switching the mode redraws the row at once.
    chooseMode(*screen, "Add to End. Mode");
    // The cell pointer from before the switch is read again, so the row has to be updated in
    // place. Adding keeps the order, hence no shuffle mark.
    EXPECT_EQ(label(*special, BVBase::kLabelTag)->text(), "Add All (3) ");
    EXPECT_FALSE(special->accessoryView());
}

// With Play gone two segments remain, and the screen must start in the add mode without a segment
// being chosen.
TEST_F(TrackScreensTest, PartyModeBlockingPlayLeavesAddToEndAndPlayNext) {
    AppState::add(Value(1), Value("partyModeEnabled"));
    auto screen = shown<BVTracksPad>("Sine Studies", sineStudies(), 64);
    NPUISegmentedControl* modes = screen->playModeButton();
    ASSERT_TRUE(modes);
    ASSERT_EQ(modes->numberOfSegments(), 2);
    EXPECT_EQ(modes->accessibilityLabelForSegment(0), "Add to End. Mode");
    EXPECT_EQ(modes->accessibilityLabelForSegment(1), "Play next. Mode");
    EXPECT_EQ(modes->mode(), Value("add"));
}

TEST(TrackDurationText, MinutesAndSecondsOfNumbersOnly) {
    struct Case {
        Value seconds;
        const char* text;
    };
    // Fractions are cut off, not rounded, so 9.9 gives 0:09. Numeric strings count as numbers, and
    // minutes run past 59 without an hours part: 3725 is 62 * 60 + 5, so 62:05. Anything else
    // gives an empty text.
    const Case cases[] = {{Value(75), "1:15"}, {Value(9.9), "0:09"}, {Value("130"), "2:10"}, {Value(3725), "62:05"},
                          {Value("long"), ""},  {Value(), ""},       {Value::array({}), ""}};
    for (const Case& c : cases) EXPECT_EQ(BVTracks::durationText(c.seconds), c.text) << c.seconds.description();
}

// Without a letter index (50 tracks or fewer) the duration moves right by 10.
TEST_F(TrackScreensTest, TheDurationMakesRoomForTheLetterIndexOfLongLists) {
    // Returns the number of tracks and the left edge of the first row's duration. The library is
    // replaced before the screen is made, so that the list loads the new content.
    auto durationX = [&](int albums) {
        fake.library().changeContent([&](FakeLibraryContent& content) { content = FakeLibraryContent::generated(albums); });
        auto screen = shown<BVTracks>("All", Value(), BVTracks::kGroupedByAlbumSort);
        TableViewCell* cell = screen->tableView().cellForRowAtIndexPath({0, 0});
        Label* duration = cell ? label(*cell, BVTracks::kDurationTag) : nullptr;
        // An ASSERT would return without a value, which a lambda with a result cannot do, so a
        // missing label is reported here and stands as 0.0 below.
        EXPECT_TRUE(duration);
        return std::pair(screen->numentries(), duration ? duration->frame().minX() : 0.0);
    };
    // 41 and 60 tracks.
    auto [forty, fortyX] = durationX(20);
    auto [sixty, sixtyX] = durationX(30);
    // Guards the premise: if the generated library changed size, both lists could fall on the same
    // side of 50 and the comparison of positions would mean nothing.
    EXPECT_LE(forty, 50);
    EXPECT_GT(sixty, 50);
    EXPECT_DOUBLE_EQ(fortyX - sixtyX, 10);
}

// The tutorial of the play modes comes once per run at most, and never
// once it is marked as seen.
TEST_F(TrackScreensTest, ThePlayModeTutorialIsDecidedOncePerRun) {
    for (bool seen : {false, true}) {
        SCOPED_TRACE(seen ? "marked as seen" : "not seen");
        // Makes each pass of the loop count as a fresh run, otherwise the decision taken in the
        // first pass would carry over into the second.
        BVTracks::resetClassStateForTesting();
        if (seen) AppState::add(Value("1.0"), Value("HVHMode"));
        int made = 0;
        // The lambda counts through a reference to made, which is declared first and so outlives
        // help.
        Registration help = BVTracks::setPlayModeHelp({"HVHMode", [&made] {
                                                            ++made;
                                                            return std::make_shared<ViewController>();
                                                        }});
        // The second screen is the point of the unseen pass: it appears in the same run and must
        // not make another tutorial.
        for (int screen = 0; screen < 2; ++screen) {
            auto tracks = shown<BVTracksPad>("Sine Studies", sineStudies(), 64);
            tracks->viewDidAppear(false);
            advance(1.1);
            // Closes the tutorial so that it does not stay over the tabs when the next screen is
            // shown.
            if (tabs().modalViewController()) tabs().dismissModalViewControllerAnimated(false);
            advance(0.5);
        }
        EXPECT_EQ(made, seen ? 0 : 1);
        AppState::remove(Value("HVHMode"));
    }
}

// Twelve albums by title: "2 ", "10 ", "Ångström", "Cold", "Early",
// "Émile", "Jade", "Lunar", "Quiet", "The Silver", "velvet", "Xenon".
TEST_F(TrackScreensTest, TheLetterIndexLeadsToTheNextAlbumThatHasTheLetterOrTheLast) {
    fake.library().changeContent([](FakeLibraryContent& content) { content = FakeLibraryContent::generated(12); });
    auto screen = shown<BVTracks>("All Songs", Value(), BVTracks::kGroupedByAlbumSort);
    TableView& table = screen->tableView();
    ASSERT_EQ(screen->numberOfSectionsInTableView(table), 12);
    std::vector<std::string> letters = screen->sectionIndexTitlesForTableView(table);
    EXPECT_EQ(letters, HVBaseList::letterIndex());
    // Å sorts and is found under A. No album starts with B, so it leads on to Cold, and F skips to
    // Jade. Nothing follows X, so Y and Z fall back to the last section.
    const std::pair<const char*, const char*> cases[] = {
        {"#", "2 Rooms 1"}, {"A", "Ångström Rooms 12"}, {"B", "Cold Rooms 4"}, {"F", "Jade Rooms 5"},
        {"X", "Xenon Rooms 7"}, {"Y", "Xenon Rooms 7"}, {"Z", "Xenon Rooms 7"}};
    for (auto [letter, album] : cases) {
        int index = int(std::find(letters.begin(), letters.end(), letter) - letters.begin());
        EXPECT_EQ(screen->titleForHeaderInSection(table, screen->sectionForSectionIndexTitle(table, letter, index)), album)
            << letter;
    }
    // Goes through the whole index, including letters without an album, since a section outside 0
    // to 11 would point at no header or row.
    for (int index = 0; index < int(letters.size()); ++index) {
        int section = screen->sectionForSectionIndexTitle(table, letters[size_t(index)], index);
        EXPECT_TRUE(section >= 0 && section < 12) << letters[size_t(index)] << " leads to " << section;
    }
}

}  // namespace
}  // namespace hv
