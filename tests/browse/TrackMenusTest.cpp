// Track menus: the whole list played, added or inserted from the first row,
// a tapped track played with the rest of the list, the favourites.

#include "Classes/browse/BVFavorites.h"
#include "Classes/browse/BVTracksMenuPad.h"
#include "Classes/browse/BrowseScreens.h"
#include "Classes/browse/BVTracks.h"
#include "Classes/cells/SBCellBase.h"
#include "Classes/cells/SBSpecialCell.h"
#include "Classes/tablescreen/NPUISegmentedControl.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "tests/browse/MenuScreenTestSupport.h"

namespace hv {
namespace {

// Taps rows of track menus and compares the commands that reach the fake server with the expected
// words. The free functions build the data: a parent item with an album's actions, and levels of
// tracks whose shared base actions are completed by the rows. shownTracksMenu serves a level and
// shows a screen for it; a test then sets the kitchen player's state and the play mode, taps, and
// collects the commands with sentBy, or with sentInSequence where one waits for another's reply.
// Where a "Play all" row exists it is section 0 and the tracks section 1; the tablet screens here
// start their tracks at section 0.
Value playlistControl(std::initializer_list<Value::Entry> params) {
    return Value::dictionary({{"cmd", words({"playlistcontrol"})}, {"params", Value::dictionary(params)}});
}

// An album's parent item as a server menu resolves it.
Value albumParent() {
    // The parent's commands carry album_id 2 while the rows' carry a track_id, so a sent command
    // shows whose action it came from. The mode "insert" belongs to the key "add-hold".
    Value actions = Value::dictionary({{"play", playlistControl({{"cmd", "load"}, {"album_id", "2"}})},
                                       {"add", playlistControl({{"cmd", "add"}, {"album_id", "2"}})},
                                       {"add-hold", playlistControl({{"cmd", "insert"}, {"album_id", "2"}})}});
    return Value::dictionary({{"text", "Sine Studies"}, {"actions", actions}});
}

// A level of `tracks` playable rows ("Track 1" ... with track ids 1...),
// completing the base actions through their "params".
Value trackLevel(int tracks, const Value& rowExtra = Value()) {
    // Starts as an empty array, so a level of 0 tracks still has its "item_loop".
    Value rows = words({});
    for (int n = 1; n <= tracks; ++n) {
        // The row has parameters but no action of its own. In mode "load", row 3 joins its
        // track_id to the base action "play" and sends playlistcontrol, cmd:load, track_id:3.
        Value row = item({{"text", "Track " + std::to_string(n)},
                          {"params", item({{"track_id", std::to_string(n)}})}});
        // Copied for each row, so that a change made through one row's actions can't show up in
        // another's.
        if (rowExtra.isDictionary()) row.addEntriesFromDictionary(rowExtra.deepCopy());
        rows.addObject(row);
    }
    Value base = Value::dictionary();
    for (const char* mode : {"load", "add", "insert"}) {
        Value action = playlistControl({{"cmd", mode}});
        // Names the key under which a row keeps what completes this action; a row without "params"
        // therefore has nothing to play.
        action.setObject("params", "itemsParams");
        // The action's key differs from the mode's name in two of three cases: "load" is stored as
        // "play" and "insert" as "add-hold".
        base.setObject(action, std::string(mode) == "load" ? "play" : std::string(mode) == "add" ? "add" : "add-hold");
    }
    return item({{"count", tracks}, {"item_loop", rows}, {"base", item({{"actions", base}})}});
}

// A row's own "go" that plays it and shows now playing.
Value ownPlayingGo() {
    // Track id 7 lies outside the levels this is used with, which have 2 and 6 tracks. A command
    // with track_id:7 can therefore come from this action alone, not from a base action.
    return item({{"actions", item({{"go", playlistControl({{"cmd", "load"}, {"track_id", "7"}})}})},
                 {"nextWindow", "nowPlaying"}});
}

class TrackMenusTest : public MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        // shownFavorites asks the registry for a screen by its name, so the screens have to be
        // registered first.
        BrowseScreens::registerAll();
    }

    // The favourites as the home menu makes them, shown in a tab of their own.
    std::shared_ptr<BVFavorites> shownFavorites() {
        auto screen = std::dynamic_pointer_cast<BVFavorites>(
            ViewControllerRegistry::makeWithRootTitle("BVFavorites", "Favorites", Value()));
        // An ASSERT can't be used in a function that returns a value, so the failure is noted here
        // and null returned; the tests assert on the result.
        EXPECT_TRUE(screen);
        if (!screen) return nullptr;
        showInTab(screen);
        EXPECT_TRUE(loaded(*screen));
        return screen;
    }
    template <class Screen = BVTracksMenu>
    std::shared_ptr<Screen> shownTracksMenu(const Value& level, const Value& parent = albumParent()) {
        // The level has to be served before the screen exists, under the same command word the
        // screen is then given to load.
        fakeMenus.serveMenu({"trackmenu"}, level);
        auto screen = BVTracksMenu::initWithTitle<Screen>("Sine Studies", item({{"cmd", words({"trackmenu"})}}),
                                                          Value(), parent);
        showInTab(screen);
        EXPECT_TRUE(loaded(*screen));
        return screen;
    }
    void setMode(BVBase& screen, const char* mode) {
        NPUISegmentedControl* control = screen.playModeButton();
        ASSERT_TRUE(control);
        // The control must hold the new mode before the call, because togglePlayMode is handed
        // nothing but the control. Calling it takes the screen through the same steps as a touch.
        control->setMode(Value(mode));
        screen.togglePlayMode(*control);
    }
    // Changes the fake's player, then waits until the client's player has heard of it. The screen
    // decides by the client's copy, so a tap before that would act on the old value.
    void setShuffle(int shuffle) {
        fake.playerModel().changePlayer(FakePlayer::kitchen().id, [&](FakePlayer& kitchen) { kitchen.shuffle = shuffle; });
        ASSERT_TRUE(runUntil([&] { return HVPlayer::currentPlayer()->shuffle() == shuffle; }));
    }
    void setPlaysOtherTracks(bool plays) {
        fake.playerModel().changePlayer(FakePlayer::kitchen().id, [&](FakePlayer& kitchen) {
            kitchen.prefs.setObject(plays ? "1" : "0", "playtrackalbum");
        });
        // The preference is written as text, "1" or "0", and the status pushed so that the client
        // learns of it; the wait ends when playothertracks() agrees.
        fake.playerModel().pushServerStatus();
        ASSERT_TRUE(runUntil([&] { return HVPlayer::currentPlayer()->playothertracks() == plays; }));
    }
    // The playlist commands a serialised sequence sent up to the last one
    // expected (each waits for the reply to the one before).
    std::vector<Value> sentInSequence(const std::function<void()>& action, const Value& last) {
        // Waits for earlier traffic to end before the records are cleared, so that late commands
        // of the setup don't count as the action's.
        EXPECT_TRUE(quiet());
        fake.clearRecords();
        action();
        auto sent = [&] {
            std::vector<Value> commands;
            for (const FakeBayeuxMessage& message : fake.cometdMessages()) {
                // A request is a pair of the player and the command's words, so index 1 is the
                // command.
                Value command = message.message["data"]["request"].objectAtIndex(1);
                std::string first = command.objectAtIndex(0).stringValue();
                // What the model and the level ask meanwhile is left out.
                if (message.channel == "/slim/request" && (first == "playlist" || first == "playlistcontrol"))
                    commands.push_back(command);
            }
            return commands;
        };
        // What follows it (a level reloaded by the follow-up window) is left out.
        auto upToLast = [&] {
            std::vector<Value> commands = sent();
            // Cuts after the first match, so `last` must not also occur earlier in the expected
            // sequence. For shuffle 0, load, index 4 the last is the jump, and what comes after it
            // is dropped.
            auto found = std::find(commands.begin(), commands.end(), last);
            if (found != commands.end()) commands.erase(found + 1, commands.end());
            return commands;
        };
        // If the last command doesn't come, the wait fails but the commands so far are still
        // returned, and the caller's comparison shows how far the sequence got.
        EXPECT_TRUE(runUntil([&] { return !upToLast().empty() && upToLast().back() == last; }));
        runUntil([] { return false; }, 0.2);
        return upToLast();
    }
    // Calls the table's delegate method directly, so the row need not be in view.
    static void tap(BVTracksMenu& screen, int section, int row) {
        screen.didSelectRowAtIndexPath(screen.tableView(), IndexPath{section, row});
    }
};

TEST_F(TrackMenusTest, PlayAllSendsTheParentsActionOfTheMode) {
    struct Case {
        const char* name;
        const char* mode;
        bool playsOthers;
        int shuffle;
        std::vector<Value> sent;
    };
    // Shuffling is switched on ahead of the load just when other tracks are played too and it is
    // off; the second case, with shuffle 1 already, sends the load alone. Adding and inserting
    // leave shuffle as it is.
    const Case cases[] = {
        {"Play, others played, not shuffling", "load", true, 0,
         {words({"playlist", "shuffle", 1}), words({"playlistcontrol", "cmd:load", "album_id:2"})}},
        {"Play, others played, shuffling already", "load", true, 1,
         {words({"playlistcontrol", "cmd:load", "album_id:2"})}},
        {"Play, others not played", "load", false, 0, {words({"playlistcontrol", "cmd:load", "album_id:2"})}},
        {"Add to End", "add", true, 0, {words({"playlistcontrol", "cmd:add", "album_id:2"})}},
        {"Play next", "insert", true, 0, {words({"playlistcontrol", "cmd:insert", "album_id:2"})}},
    };
    auto screen = shownTracksMenu(trackLevel(3));
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->numberOfRowsInSpecialSection(), 1);
    // One screen serves the whole table, and the first case itself turns shuffling on, so each
    // pass sets preference, shuffle and mode afresh.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPlaysOtherTracks(c.playsOthers);
        setShuffle(c.shuffle);
        setMode(*screen, c.mode);
        EXPECT_EQ(sentBy([&] { tap(*screen, 0, 0); }), c.sent);
    }
    // albumParent() gives this action no "nextWindow"; the screen has added it to its parent item.
    EXPECT_EQ(screen->parentItem()["actions"]["add-hold"]["nextWindow"], Value("playNext"));
}

// A parent item that is no dictionary has no actions: "Play all" sends
// nothing, and a tapped track plays as an item of its own.
TEST_F(TrackMenusTest, AParentThatIsNoDictionaryLeavesEachTrackToItself) {
    auto screen = shownTracksMenu(trackLevel(3), Value("not an item"));
    ASSERT_TRUE(screen);
    setPlaysOtherTracks(true);
    setMode(*screen, "load");
    // Whether a "Play all" row shows for such a parent is left open. The tracks are in section 1
    // with it and in section 0 without it.
    int special = screen->numberOfRowsInSpecialSection();
    if (special > 0) {
        EXPECT_TRUE(sentBy([&] { tap(*screen, 0, 0); }).empty());
    }
    // Row 1 is the second track, hence track_id:2 below. The command is looked for among those
    // sent, so others beside it are allowed.
    std::vector<Value> sent = sentBy([&] { tap(*screen, special > 0 ? 1 : 0, 1); });
    EXPECT_NE(std::find(sent.begin(), sent.end(), words({"playlistcontrol", "cmd:load", "track_id:2"})), sent.end())
        << ::testing::PrintToString(sent);
}

TEST_F(TrackMenusTest, ATappedTrackPlaysTheListFromItself) {
    struct Case {
        const char* name;
        Value level;
        Value parent;
        int row;
        int shuffle;
        std::vector<Value> sent;
    };
    // A parent of its own for the case without "play"; the other cases build theirs anew with
    // albumParent().
    Value noPlay = albumParent();
    noPlay["actions"].removeObjectForKey("play");
    Value ownGo = ownPlayingGo();
    // The jump counts from 0, so row 4, "Track 5", gives index 4, and the first track still sends
    // index 0. Shuffling goes off before the load because the index is a place in the list's own
    // order. Without a parent "play" the row's base action sends track_id:5, and a row's own
    // playing action comes before the parent's, giving track_id:7.
    const Case cases[] = {
        {"the fifth, shuffling", trackLevel(6), albumParent(), 4, 1,
         {words({"playlist", "shuffle", 0}), words({"playlistcontrol", "cmd:load", "album_id:2"}),
          words({"playlist", "index", 4})}},
        {"the fifth, not shuffling", trackLevel(6), albumParent(), 4, 0,
         {words({"playlistcontrol", "cmd:load", "album_id:2"}), words({"playlist", "index", 4})}},
        {"the first", trackLevel(6), albumParent(), 0, 0,
         {words({"playlistcontrol", "cmd:load", "album_id:2"}), words({"playlist", "index", 0})}},
        // Only the jump would play a track of the player's old playlist.
        {"a parent without play", trackLevel(6), noPlay, 4, 0, {words({"playlistcontrol", "cmd:load", "track_id:5"})}},
        {"a track with its own playing action", trackLevel(2, ownGo), albumParent(), 1, 0,
         {words({"playlistcontrol", "cmd:load", "track_id:7"})}},
    };
    setPlaysOtherTracks(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setShuffle(c.shuffle);
        auto screen = shownTracksMenu(c.level, c.parent);
        ASSERT_TRUE(screen);
        setMode(*screen, "load");
        // The case's final command doubles as the sign that the sequence is over.
        EXPECT_EQ(sentInSequence([&] { tap(*screen, 1, c.row); }, c.sent.back()), c.sent);
    }
}

// A server older than context menus: a track's own action gives way to the
// parent's "play" and the jump to the track.
class TrackMenusOlderServerTest : public TrackMenusTest {
protected:
    void SetUp() override {
        FakeServerInfo info = fake.playerModel().serverInfo();
        // Set before the base SetUp, so that the fixture starts with the older server.
        info.version = "7.3";
        fake.playerModel().setServerInfo(info);
        TrackMenusTest::SetUp();
    }
};

TEST_F(TrackMenusOlderServerTest, ATappedTrackPlaysTheParentAndJumpsToIt) {
    ASSERT_TRUE(runUntil([&] { return server->version() == "7.3"; }));
    ASSERT_FALSE(server->canContextMenu());
    setPlaysOtherTracks(true);
    setShuffle(1);
    // The rows carry the playing action with track_id 7, which the newer server's case sends. Here
    // it must not appear: the album is loaded and row 4 reached by index 4.
    auto screen = shownTracksMenu(trackLevel(6, ownPlayingGo()));
    ASSERT_TRUE(screen);
    setMode(*screen, "load");
    const std::vector<Value> expected = {words({"playlist", "shuffle", 0}),
                                         words({"playlistcontrol", "cmd:load", "album_id:2"}),
                                         words({"playlist", "index", 4})};
    EXPECT_EQ(sentInSequence([&] { tap(*screen, 1, 4); }, expected.back()), expected);
}

TEST_F(TrackMenusTest, OutsidePlayOrWithoutOtherTracksATrackIsPlayedAlone) {
    // Two reasons for a lone track, one after the other: first the mode "add" although other
    // tracks are played, then "load" with that preference off. Either way the row's own track_id
    // goes out, with no album load and no jump.
    auto screen = shownTracksMenu(trackLevel(3));
    ASSERT_TRUE(screen);
    setPlaysOtherTracks(true);
    setMode(*screen, "add");
    EXPECT_EQ(sentBy([&] { tap(*screen, 1, 1); }), std::vector<Value>{words({"playlistcontrol", "cmd:add", "track_id:2"})});
    setPlaysOtherTracks(false);
    setMode(*screen, "load");
    EXPECT_EQ(sentBy([&] { tap(*screen, 1, 2); }),
              std::vector<Value>{words({"playlistcontrol", "cmd:load", "track_id:3"})});
}

TEST_F(TrackMenusTest, TheSpecialRowNeedsPlayableTracksAndFollowsTheMode) {
    Value unplayable = trackLevel(2);
    // The loop variable refers to the level's own row, so removing the key through it changes the
    // level. Without "params" the base actions can't be completed, the tracks are not playable and
    // the special row goes.
    for (Value row : unplayable["item_loop"].mutableItems()) row.removeObjectForKey("params");
    auto empty = shownTracksMenu(unplayable);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->numberOfRowsInSpecialSection(), 0);

    auto screen = shownTracksMenu(trackLevel(3));
    ASSERT_TRUE(screen);
    setMode(*screen, "load");
    // Gives the table time to build the row whose cell is fetched next.
    advance(0.2);
    auto* special = dynamic_cast<SBSpecialCell*>(screen->tableView().cellForRowAtIndexPath(IndexPath{0, 0}));
    ASSERT_TRUE(special);
    std::string playText = special->specialText();
    setMode(*screen, "add");
    // The cell was fetched before the mode changed, so this also shows that its text is renewed in
    // place.
    EXPECT_NE(special->specialText(), playText);
    EXPECT_NE(special->specialText().find("Add All"), std::string::npos);
}

TEST_F(TrackMenusTest, WithoutACurrentPlayerNothingIsSent) {
    auto screen = shownTracksMenu(trackLevel(3));
    ASSERT_TRUE(screen);
    setMode(*screen, "load");
    fake.playerModel().removePlayer(FakePlayer::kitchen().id);
    ASSERT_TRUE(runUntil([] { return HVPlayer::currentPlayer() == nullptr; }));
    // Cleared after the player is gone, so that the check below sees what the two taps cause.
    fake.clearRecords();
    tap(*screen, 0, 0);
    tap(*screen, 1, 1);
    // Nothing is expected, so there is nothing to wait for; half a second gives a wrong command
    // time to appear.
    advance(0.5);
    for (const FakeBayeuxMessage& message : fake.cometdMessages())
        EXPECT_NE(message.message["data"]["request"].objectAtIndex(1).objectAtIndex(0).stringValue(), "playlistcontrol");
}

TEST_F(TrackMenusTest, FavoritesPlayAllNeverShuffles) {
    setPlaysOtherTracks(true);
    auto screen = shownFavorites();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->numberOfRowsInSpecialSection(), 1);
    setMode(*screen, "load");
    // The preference for other tracks is on, as in the album's first case, but here no "playlist
    // shuffle" may precede the command.
    EXPECT_EQ(sentBy([&] { tap(*screen, 0, 0); }), std::vector<Value>{words({"favorites", "playlist", "play"})});
    ASSERT_TRUE(runUntil([&] { return HVPlayer::currentPlayer()->playlist_tracks() == 2; }));
    // The favourites are made without a parent from the test, so this play action is the one the
    // screen put into its own parent item.
    EXPECT_EQ(screen->parentItem()["actions"]["play"]["player"], Value(0));
}

// Favourites of one entry, the player playing another track: a track,
// whose go is the server's menu of what to do with it, is listed and waits
// for a tap, nothing playing it and no menu popping up; a folder opens its
// level at once, as a level of one album does.
TEST_F(TrackMenusTest, ASingleFavoriteTrackIsListedAndASingleFolderOpened) {
    // A player busy with a known playlist makes unwanted playing visible: the check at the end of
    // each case compares its playlist with this one.
    fake.playerModel().changePlayer(FakePlayer::kitchen().id, [](FakePlayer& kitchen) {
        kitchen.playlist = FakePlayer::sampleAlbum();
        kitchen.mode = "play";
    });
    ASSERT_TRUE(runUntil([] { return HVPlayer::currentPlayer()->mode() == "play"; }));
    struct Case {
        const char* name;
        FakeFavorite favorite;
        // The number of screens in the column: 1 when the list stays on top, 2 when the folder's
        // level was pushed over it.
        size_t depth;
        std::string shown;  // the first row of the screen on top
    };
    const Case cases[] = {{"a track", {"0", "Study in C", 5}, 1, "Study in C"},
                          {"a folder", {"0", "Evening", 0, true, {{"0.0", "Study in E", 6}}}, 2, "Study in E"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.library().changeContent([&](FakeLibraryContent& content) { content.favorites = {c.favorite}; });
        std::shared_ptr<BVFavorites> favorites;
        // The screen is made inside the recorded action, because a command that plays the single
        // entry would go out while the list loads, without a tap.
        std::vector<Value> sent = sentBy([&] {
            favorites = shownFavorites();
            advance(0.5);
            // The screen on top may be the folder's level rather than the favourites, and its rows
            // have to be there before they are read.
            EXPECT_TRUE(loaded(*dynamic_cast<BVBase*>(top())));
        });
        ASSERT_TRUE(favorites);
        EXPECT_EQ(column().viewControllers().size(), c.depth);
        EXPECT_EQ(popoverScreen(*favorites), nullptr);
        auto* shown = dynamic_cast<BVMenu*>(top());
        ASSERT_TRUE(shown);
        std::vector<std::string> rows = visibleTexts(*shown);
        EXPECT_NE(std::find(rows.begin(), rows.end(), c.shown), rows.end()) << ::testing::PrintToString(rows);
        for (const Value& command : sent) {
            // The second word catches "favorites playlist ...", the form in which favourites are
            // played; the next check catches a request for the play menu.
            EXPECT_NE(command.objectAtIndex(1), Value("playlist")) << command.description();
            EXPECT_EQ(command.description().find("xmlbrowserPlayControl"), std::string::npos) << command.description();
        }
        EXPECT_EQ(fake.playerModel().player(FakePlayer::kitchen().id)->playlist, FakePlayer::sampleAlbum());
        // Clears the tabs and the fixture's navigation columns and lets the clock run, so that the
        // next case's screens start from nothing.
        tabs().setViewControllers({});
        navigations.clear();
        advance(1);
    }
}

// A folder among the favourite tracks is no track: a tap opens its level in
// every play mode and plays nothing, and "Play all" counts the tracks alone.
TEST_F(TrackMenusTest, AFavoriteFolderAmongTracksOpensItsLevel) {
    // The folder stands between two tracks, so it is row 1 of the track section and the count on
    // the special row has to skip it: "(2)", not "(3)".
    fake.library().changeContent([](FakeLibraryContent& content) {
        content.favorites = {
            {"0", "Study in C", 5}, {"1", "Evening", 0, true, {{"1.0", "Study in E", 6}}}, {"2", "Low Square", 7}};
    });
    auto screen = shownFavorites();
    ASSERT_TRUE(screen);
    advance(0.2);
    auto* special = dynamic_cast<SBSpecialCell*>(screen->tableView().cellForRowAtIndexPath(IndexPath{0, 0}));
    ASSERT_TRUE(special);
    EXPECT_NE(special->specialText().find("(2)"), std::string::npos) << special->specialText();
    // Every mode is tried because for a track in this place each would send its own playlist
    // command.
    for (const char* mode : {"load", "add", "insert"}) {
        SCOPED_TRACE(mode);
        setMode(*screen, mode);
        std::vector<Value> sent = sentBy([&] { tap(*screen, 1, 1); });
        ASSERT_EQ(column().viewControllers().size(), 2u) << ::testing::PrintToString(sent);
        // The folder's level is itself a track menu, and its rows must have arrived before they
        // are compared.
        auto* folder = dynamic_cast<BVTracksMenu*>(top());
        ASSERT_TRUE(folder && loaded(*folder));
        std::vector<std::string> rows = visibleTexts(*folder);
        EXPECT_NE(std::find(rows.begin(), rows.end(), "Study in E"), rows.end()) << ::testing::PrintToString(rows);
        for (const Value& command : sent) {
            std::string first = command.objectAtIndex(0).stringValue();
            EXPECT_TRUE(first != "playlist" && first != "playlistcontrol" && command.objectAtIndex(1) != Value("playlist"))
                << command.description();
        }
        // Back to the same favourites, so that the next mode again finds a column of one screen
        // that grows to two.
        column().popViewControllerAnimated(false);
        advance(0.5);
    }
    EXPECT_NE(fake.playerModel().player(FakePlayer::kitchen().id)->mode, "play");
}

// Favourites made before (as the home menu makes them at start) and not
// yet shown list the one saved meanwhile from a track's information menu
// once they show; one deleted while they show goes at once.
TEST_F(TrackMenusTest, FavoritesShowWhatWasSavedAndDeleted) {
    // Made and loaded, but in no tab yet: this is the state in which the saving below has to reach
    // it.
    auto favorites = std::dynamic_pointer_cast<BVFavorites>(
        ViewControllerRegistry::makeWithRootTitle("BVFavorites", "Favorites", Value()));
    ASSERT_TRUE(favorites && loaded(*favorites));
    Value info = item({{"cmd", words({"trackinfo", "items"})}, {"params", item({{"track_id", "4"}, {"menu", 1}})}});
    auto track = BVMenu::initWithTitle<BVMenuPad>("Study in A", info, Value(), Value(), BVMenu::kCommandSort);
    showInTab(track);
    ASSERT_TRUE(loaded(*track));
    // The row's place depends on what the server's menu offers, so it is looked up by its text.
    int save = 0;
    while (save < track->count() && track->itemAt(IndexPath{0, save})["text"] != Value("Save to Favorites")) ++save;
    select(*track, save);
    auto* question = dynamic_cast<BVMenu*>(popoverScreen(*track));
    ASSERT_TRUE(question && loaded(*question));
    // The question's row 1 is the one that confirms; its text is checked before it is chosen.
    ASSERT_EQ(question->itemAt(IndexPath{0, 1})["text"], Value("Add Study in A"));
    select(*question, 1);
    // The closed popover is the sign that the answer was taken, so the favourites are shown after
    // that and not before.
    ASSERT_TRUE(runUntil([&] { return !popoverScreen(*track); }));

    showInTab(favorites);
    // Looks at the texts on screen, not at the list's data, so a saved entry counts once its row
    // is shown.
    auto listed = [&](const char* text) {
        std::vector<std::string> rows = visibleTexts(*favorites);
        return std::find(rows.begin(), rows.end(), text) != rows.end();
    };
    EXPECT_TRUE(hv::loadUntil(fake, *server, *clock, [&] { return listed("Study in A"); }));
    EXPECT_TRUE(listed("Study in C"));

    // Sent past the screen as a plain command, so the list has to learn of the deletion from the
    // server. Item 0 is "Study in C".
    HVPlayer::currentPlayer()->requestCMD(words({"favorites", "delete", "item_id:0"}));
    EXPECT_TRUE(hv::loadUntil(fake, *server, *clock, [&] { return !listed("Study in C"); }));
    EXPECT_TRUE(listed("Study in A"));
}

// Both tutorials installed, as the program does: an album's track menu and
// the favourites bring the play modes' tutorial, never the context menus',
// once in a run.
TEST_F(TrackMenusTest, TrackMenusBringThePlayModeTutorialOnce) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<BVTracksMenu>()> show;
    };
    const Case cases[] = {{"album", [&] { return shownTracksMenu(trackLevel(2)); }},
                          {"favourites", [&] { return std::shared_ptr<BVTracksMenu>(shownFavorites()); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whether a tutorial was shown is remembered by the classes, not the screens. Without the
        // reset the second case would find it shown already.
        BVBase::resetClassStateForTesting();
        BVTracksMenu::resetClassStateForTesting();
        int contextHelps = 0, modeHelps = 0;
        // Weak, so that the test can recognise the overlay without keeping it alive.
        std::weak_ptr<ViewController> modeHelp;
        // Both helps are installed and counted, so a context menu tutorial appearing in place of
        // the play modes' one would be noticed. The registrations are held until the case ends.
        Registration context = BVBase::setContextHelp({"ContextmenuHelp", [&] {
                                                           ++contextHelps;
                                                           return std::make_shared<ViewController>();
                                                       }});
        Registration mode = BVTracks::setPlayModeHelp({"ModeHelp", [&] {
                                                           ++modeHelps;
                                                           auto overlay = std::make_shared<ViewController>();
                                                           modeHelp = overlay;
                                                           return overlay;
                                                       }});
        // The menu is shown twice: the first time the tutorial must come up and is dismissed, the
        // second time nothing may.
        for (int shown = 0; shown < 2; ++shown) {
            ASSERT_TRUE(c.show());
            // The tutorial appears a while after the screen, so the clock is moved past that delay
            // before looking.
            advance(1.1);
            if (shown == 0) {
                ASSERT_TRUE(tabs().modalViewController());
                EXPECT_EQ(tabs().modalViewController(), modeHelp.lock());
                EXPECT_EQ(tabs().modalViewController()->modalPresentationStyle(), ModalPresentationStyle::FormSheet);
                tabs().dismissModalViewControllerAnimated(false);
            }
            EXPECT_EQ(tabs().modalViewController(), nullptr) << "shown " << shown;
        }
        EXPECT_EQ(modeHelps, 1);
        EXPECT_EQ(contextHelps, 0);
    }
    // Later tests in the same process would otherwise start with the tutorial counted as shown.
    BVBase::resetClassStateForTesting();
    BVTracksMenu::resetClassStateForTesting();
}

TEST_F(TrackMenusTest, OnTheTabletATrackWithTheCoversArtworkIsAPlainRow) {
    Value level = trackLevel(2);
    // The first track has the parent's "icon-id", the second another. A picture equal to the cover
    // adds nothing, so the first row gets the cell without an image and the second the small image
    // cell.
    level["item_loop"].objectAtIndex(0).setObject("cover-2", "icon-id");
    level["item_loop"].objectAtIndex(1).setObject("own-art", "icon-id");
    Value parent = albumParent();
    parent.setObject("cover-2", "icon-id");
    auto screen = shownTracksMenu<BVTracksMenuPad>(level, parent);
    ASSERT_TRUE(screen);
    // There is no special row on this screen, so the two tracks are rows 0 and 1 of section 0.
    EXPECT_FALSE(screen->offsetItem());
    EXPECT_EQ(screen->findCellIdentifierForIndexPath(IndexPath{0, 0}), "SBCellBase");
    EXPECT_EQ(screen->findCellIdentifierForIndexPath(IndexPath{0, 1}), "SBCellSmallImage");
}

// ---- the tablet's track menu: the cover in a column beside the tracks

class TracksMenuPadTest : public TrackMenusTest {
protected:
    std::shared_ptr<BVTracksMenuPad> shownPad(const Value& level, const Value& parent = coveredParent()) {
        auto screen = shownTracksMenu<BVTracksMenuPad>(level, parent);
        // Laid out at once, because the tests go on to read headers and cells that exist only
        // after a layout.
        if (screen) window->layoutIfNeeded();
        return screen;
    }
    // An album's parent item with a cover and its context menu.
    static Value coveredParent() {
        // Adds what the cover needs: the "icon-id" of its picture, the album id an arriving
        // picture is matched by, and "more", the context menu's query.
        Value parent = albumParent();
        parent.setObject("cover-2", "icon-id");
        parent.setObject(item({{"album_id", "2"}}), "params");
        parent["actions"].setObject(
            item({{"cmd", words({"trackinfo", "items"})}, {"params", item({{"album_id", "2"}})}}), "more");
        return parent;
    }
    static TableView& covers(BVTracksMenuPad& screen) { return *screen.coverView(); }
    // The cover sits in the header of its section and is found by tag -5. The result is null while
    // that header isn't built, so a test scrolls it into view first.
    static View* coverOf(BVTracksMenuPad& screen, int section) {
        View* header = covers(screen).headerViewForSection(section);
        return header ? header->viewWithTag(-5) : nullptr;
    }
    // Returns the Image inside the wrapper, so that comparing pointers tells whether a view shows
    // the very picture that was announced.
    static std::shared_ptr<const Image> shownImage(View* cover) {
        auto* view = dynamic_cast<ImageView*>(cover);
        return view && view->image() ? view->image()->image() : nullptr;
    }
    // The title bar belongs to the track table's first section; tag -1 is its upper line and -2
    // its lower one.
    static Label* headerLabel(BVTracksMenuPad& screen, int tag) {
        View* header = screen.tableView().headerViewForSection(0);
        return header ? dynamic_cast<Label*>(header->viewWithTag(tag)) : nullptr;
    }
};

TEST_F(TracksMenuPadTest, TwoTracksFillThreeRowsBesideACoverWithoutRows) {
    auto screen = shownPad(trackLevel(2));
    ASSERT_TRUE(screen);
    // The cover table has nothing but headers, while the track table is padded to at least the
    // cover's height: 2 tracks and 1 filler make 3 rows.
    EXPECT_EQ(screen->numberOfRowsInSection(covers(*screen), 0), 0);
    ASSERT_EQ(screen->numberOfRowsInSection(screen->tableView(), 0), 3);
    TableViewCell* filler = screen->tableView().cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(filler);
    EXPECT_EQ(filler->reuseIdentifier(), "TrackEmptyCell");
    EXPECT_EQ(covers(*screen).rectForSection(0).height(), 200);
    // The two tables stand side by side, so a section must be equally high in both, here 200, or
    // covers and tracks would drift apart from one section to the next.
    EXPECT_EQ(screen->tableView().rectForSection(0).height(), 200);
    View* header = covers(*screen).headerViewForSection(0);
    ASSERT_TRUE(header);
    auto* songs = dynamic_cast<Label*>(header->viewWithTag(-4));
    ASSERT_TRUE(songs);
    EXPECT_EQ(songs->text(), "2 Songs");
    // The filler row plays nothing.
    EXPECT_TRUE(sentBy([&] { tap(*screen, 0, 2); }).empty());
}

TEST_F(TracksMenuPadTest, ATitleOfTwoLinesFillsBothLinesOfTheBar) {
    struct Case {
        const char* title;
        const char* first;
        const char* second;
        double firstHeight;
    };
    // A title without a line break gives its label the full 42 and hides the second; with a break
    // the first label shrinks to 22 to make room.
    for (const Case& c : {Case{"Sine Studies", "Sine Studies", "", 42},
                          Case{"Sine Studies\nPeer Tone Ensemble", "Sine Studies", "Peer Tone Ensemble", 22}}) {
        SCOPED_TRACE(c.title);
        fakeMenus.serveMenu({"trackmenu"}, trackLevel(2));
        // Made directly, since shownTracksMenu has a fixed title.
        auto screen = BVTracksMenu::initWithTitle<BVTracksMenuPad>(c.title, item({{"cmd", words({"trackmenu"})}}),
                                                                   Value(), coveredParent());
        showInTab(screen);
        ASSERT_TRUE(loaded(*screen));
        window->layoutIfNeeded();
        Label* first = headerLabel(*screen, -1);
        Label* second = headerLabel(*screen, -2);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->text(), c.first);
        EXPECT_EQ(first->frame().height(), c.firstHeight);
        EXPECT_EQ(second->isHidden(), std::string(c.second).empty());
        EXPECT_EQ(second->text(), c.second);
    }
}

// The track table has a fixed width of its own: a turn lays both out again.
TEST_F(TracksMenuPadTest, ATurnLaysTheColumnsOutForTheNewSize) {
    auto screen = shownPad(trackLevel(3));
    ASSERT_TRUE(screen);
    screen->view().setFrame({0, 0, 768, 960});
    // Called by hand after the view has its new size, as a turn would do. The track table keeps
    // 606 of the 768 and the cover column gets the remaining 162.
    screen->willAnimateRotationToInterfaceOrientation(InterfaceOrientation::Portrait, 0);
    EXPECT_EQ(covers(*screen).frame(), (Rect{0, 0, 162, 960}));
    EXPECT_EQ(screen->tableView().frame(), (Rect{162, 0, 606, 960}));
}

// The parent's context menu: asked for once however long the press, in a
// popover pointing left at the cover; a menu without tracks has it too.
TEST_F(TracksMenuPadTest, TheCoverOpensTheParentsContextMenuBesideIt) {
    for (int tracks : {3, 0}) {
        auto screen = shownPad(trackLevel(tracks));
        ASSERT_TRUE(screen);
        for (bool longPress : {false, true}) {
            SCOPED_TRACE(std::to_string(tracks) + (longPress ? " tracks, long press" : " tracks, tap"));
            // Fetched anew for every pass, as the header may have been rebuilt since the last one.
            View* cover = coverOf(*screen, 0);
            ASSERT_TRUE(cover);
            std::vector<Value> sent =
                sentBy([&] { ASSERT_TRUE(longPress ? driver->longPress(*cover, 2.0) : driver->tap(*cover)); });
            EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                                    [](const Value& words) { return words.objectAtIndex(0) == Value("trackinfo"); }),
                      1);
            EXPECT_TRUE(dynamic_cast<BVContextMenu*>(popoverScreen(*screen)));
            expectMenuPointingLeftAt(*screen, *cover);
        }
    }
}

// Every header of the screen showing the cover takes it when it arrives,
// never a header another screen shows; the cover is matched by the
// parent's album or by the link it was asked for.
TEST_F(TracksMenuPadTest, AnArrivingCoverReachesEveryHeaderShowingIt) {
    // Without "params" this parent has no album id to match, which leaves the link in "icon-id" as
    // the way to recognise the picture.
    Value linked = coveredParent();
    linked.removeObjectForKey("params");
    linked.setObject("/music/77/cover_150x150.png", "icon-id");
    struct Case {
        const char* name;
        Value parent;
        int row;
        std::string id;
        bool taken;
    };
    // Row -1 stands for a picture that was asked for by its link; the id is then the resolved
    // address, worked out in the loop. The other two differ in the album id alone: the parent's is
    // 2, so 3 must be turned down.
    const Case cases[] = {
        {"the parent's album", coveredParent(), 0, "2", true},
        {"another album", coveredParent(), 0, "3", false},
        {"the link asked for", linked, -1, "", true},
    };
    // 4 by 4 pixels of 4 bytes are the 64 bytes.
    auto image = std::make_shared<Image>(4, 4, std::vector<uint8_t>(64, 200));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A second screen with the same parent, so its header would match the picture too. It must
        // keep what it showed, because the announcement goes to the other screen.
        auto other = shownPad(trackLevel(3), c.parent);
        auto screen = shownPad(trackLevel(30), c.parent);
        ASSERT_TRUE(other && screen);
        // Both sections' covers in view: 25 tracks, then 5.
        covers(*screen).setContentOffset({0, 1000});
        window->layoutIfNeeded();
        ASSERT_TRUE(coverOf(*screen, 0) && coverOf(*screen, 1) && coverOf(*other, 0));
        std::shared_ptr<const Image> otherBefore = shownImage(coverOf(*other, 0));
        // The link is asked for in its resolved form, so the id has to be resolved the same way to
        // match.
        std::string id = c.row == -1 ? SBCellBase::resolvedOnServer("/music/77/cover_150x150.png") : c.id;
        screen->announceImageLoaded(image, c.row, Value(id));
        // Both headers must agree: either each shows this very picture or neither does.
        for (int section : {0, 1}) EXPECT_EQ(shownImage(coverOf(*screen, section)) == image, c.taken) << section;
        EXPECT_EQ(shownImage(coverOf(*other, 0)), otherBefore);
    }
}

// A cover is matched by its whole track or album id: track 23's cover
// whose album is 5 takes neither track 1123's image nor album 15's.
TEST_F(TracksMenuPadTest, AnArrivingCoverMatchesWholeIdsOnly) {
    // With no "params", the cover is known by its "icon-id", track 23, and by the album recorded
    // for that track on the line after next.
    Value parent = coveredParent();
    parent.removeObjectForKey("params");
    parent.setObject("23", "icon-id");
    HVAlbums::setTrackToAlbum(Value("23"), Value("5"));
    struct Case {
        const char* name;
        bool byTrack;
        const char* id;
        bool taken;
    };
    // The wrong ids end in the right ones, 1123 in 23 and 15 in 5, so a comparison of endings
    // would take them.
    const Case cases[] = {
        {"track 23", true, "23", true},
        {"track 1123", true, "1123", false},
        {"album 5", false, "5", true},
        {"album 15", false, "15", false},
    };
    auto image = std::make_shared<Image>(4, 4, std::vector<uint8_t>(64, 200));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = shownPad(trackLevel(3), parent);
        ASSERT_TRUE(screen && coverOf(*screen, 0));
        if (c.byTrack) {
            // Album 5 is passed for track 1123 as well, so that case also shows that a track's
            // picture is matched by the track's id and not by the album beside it.
            screen->announceTrackImageLoaded(image, Value(c.id), Value("5"));
        } else {
            screen->announceImageLoaded(image, 0, Value(c.id));
        }
        EXPECT_EQ(shownImage(coverOf(*screen, 0)) == image, c.taken);
    }
}

}  // namespace
}  // namespace hv
