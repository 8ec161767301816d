/*
 * Drives the fake server's menu commands over real connections and compares the answers with
 * recorded exchanges, exactly where the same request was recorded and by shape where a related one
 * stands in. The fixture turns on the fake library and adds one player, so a command sent for that
 * player is answered. A refusal shows as a connection closed without a byte on JSON-RPC and as an
 * error reply on CometD. Several tests walk a table of steps on one server, so a step's expected
 * playlist follows from the steps before it. JSON values share their contents when copied, so
 * recorded ones are deep-copied before a test edits them.
 */
#include <gtest/gtest.h>

#include <set>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "Platform/Image/Image.h"
#include "tests/support/FakeMenus.h"
#include "tests/support/FakeServerFixture.h"

namespace hv {

// Failures show the JSON.
static void PrintTo(const Value& value, std::ostream* out) { *out << JSONRepresentation(value).value_or("?"); }

namespace {

// Taken from the same factory as the player that SetUp adds, so a command sent under this id finds
// that player.
const std::string Kitchen = FakePlayer::kitchen().id;

// The captured library and the captured player, both answering.
class FakeMenusTest : public FakeServerFixture {
protected:
    // The base class sets up first; library and player are then switched on for each test, so no
    // test sees a playlist or favourite another one changed.
    void SetUp() override {
        FakeServerFixture::SetUp();
        server.library().activate();
        server.playerModel().addPlayer(FakePlayer::kitchen());
    }

    // Asks on behalf of the player, because some levels (context menus, for one) are refused when
    // no player is named.
    Value menuLevel(const Value& words) { return command(Kitchen, words); }

    // The server closed the command's connection without a byte.
    bool refuses(const std::string& playerId, const Value& words) {
        // A new connection for each call, since a refusal uses it up: the server closes it instead
        // of answering. An empty result is not a refusal, as it arrives as a normal reply.
        RawClient client(server.port());
        client.send(post("/jsonrpc.js", slimRequest(playerId, words)));
        return client.closedWithoutBytes();
    }

    // Keeps the row order, so comparing the result checks sorting as well. A row without a text
    // still adds an entry: the control menu test expects Value() for its last row.
    static Value texts(const Value& level) {
        Value found = Value::array();
        for (const Value& row : level["item_loop"].items()) found.addObject(row["text"]);
        return found;
    }

    // Reads the player model directly rather than asking for a status, so a playlist check does
    // not depend on how the status reply is built. The player must exist, since the lookup is
    // dereferenced unchecked.
    std::vector<int> playlistIds() {
        std::vector<int> ids;
        // Held in a local so that the loop below does not walk a part of a temporary player.
        Value playlist = server.playerModel().player(Kitchen)->playlist;
        for (const Value& track : playlist.items()) ids.push_back(track["id"].intValue());
        return ids;
    }
};

// The defaults of two levels: the same actions, each shaped the same but
// for its params, which name what the level shows.
void expectSameDefaults(const Value& ours, const Value& theirs) {
    // The count and the walk over their names work together: the walk finds an action we lack, the
    // count one we have too many. A failed ASSERT leaves this helper, not the calling test.
    ASSERT_EQ(ours["actions"].count(), theirs["actions"].count());
    for (const Value& name : theirs["actions"].allKeys()) {
        // Copies, because removing "params" from the values themselves would also take it out of
        // the level and the capture that the caller goes on using.
        Value our = ours["actions"][name.str()].deepCopy(), their = theirs["actions"][name.str()].deepCopy();
        our.removeObjectForKey("params");
        their.removeObjectForKey("params");
        expectSameShape(our, their, "base." + name.string());
    }
}

// The one value of the capture that names the server's session.
Value withoutSessionIds(Value level) {
    // The row's params are a handle on the dictionary inside the level, so setObject changes the
    // level although nothing is put back. The caller's value changes with it, as passing a Value
    // shares its contents.
    for (const Value& row : level["item_loop"].items()) {
        Value params = row["actions"]["go"]["params"];
        // Rows without an "item_id" stay as they are; adding the key to them would hide a
        // difference. Both sides get the same text, so what is left must be equal value for value.
        if (params["item_id"]) params.setObject("session.10", "item_id");
    }
    return level;
}

// The shape check sends the captured request and hands back our result, which is then compared for
// its values too. This works because the fake library holds the content that was captured.
TEST_F(FakeMenusTest, LevelsOfTheCapturedLibraryAreTheCapturedReplies) {
    for (const char* name :
         {"jsonrpc-browselibrary-albums-menu1", "jsonrpc-browselibrary-album-tracks-menu1", "jsonrpc-trackinfo-items",
          "jsonrpc-albuminfo-items", "jsonrpc-contextmenu-menu-album", "jsonrpc-contextmenu-album-id-first"}) {
        SCOPED_TRACE(name);
        Value ours = expectCapturedShape(name);
        // Stricter than the shape: texts, ids, counts and the order of rows must match the
        // recording once the session ids are made equal.
        EXPECT_EQ(withoutSessionIds(ours), withoutSessionIds(capture(name)["reply"]["result"]));
    }
    // The capture named the server's session "1c1b05ea", ours names one of
    // its own; asking for that row gives the "More Info" level.
    Value moreInfo =
        menuLevel(Value::array({"trackinfo", "items", 0, 100, "track_id:4", "menu:1"}))["item_loop"].objectAtIndex(
            10)["actions"]["go"]["params"];
    // The "item_id" must come from the reply just read, since a fixed id would not name a row of
    // this server's session. Row 10 is the eleventh, counted from 0.
    Value level = menuLevel(Value::array({"trackinfo", "items", 0, 100, "track_id:4",
                                          "item_id:" + moreInfo["item_id"].stringValue(), "menu:trackinfo"}));
    EXPECT_EQ(level["title"].stringValue(), "More Info");
    EXPECT_EQ(texts(level).objectAtIndex(1).stringValue(), "Duration: 0:15");
}

// These levels have no exact recording to equal here. Each borrows the frame of a related captured
// level, while its row texts are spelled out in the table.
TEST_F(FakeMenusTest, OtherLevelsTakeTheShapesOfTheCapturedOnes) {
    Value albums = capture("jsonrpc-browselibrary-albums-menu1")["reply"]["result"];
    Value tracks = capture("jsonrpc-browselibrary-album-tracks-menu1")["reply"]["result"];
    // A level to ask for, the captured level whose shape it must have, and the rows the library
    // should give it.
    struct Case {
        Value words;
        Value shapedLike;
        // A null key means that the first rows are compared whole, without setting "commonParams"
        // aside.
        const char* idKey;  // what the rows' "commonParams" name
        // In the order of the rows. An album's text has two lines, the title and then the artist.
        std::vector<std::string> texts;
    };
    // The checks after the loop pick cases 0 (random albums) and 4 (an artist's tracks) by
    // position, so a new case belongs at the end.
    const Case cases[] = {
        {Value::array({"browselibrary", "items", 0, 100, "mode:randomalbums", "menu:1", "sort:random"}),
         albums,
         "album_id",
         {"Colours of Noise\nNoise Collective", "Sine Studies\nPeer Tone Ensemble",
          "Square Moods\nPeer Tone Ensemble"}},
        {Value::array({"browselibrary", "items", 0, 100, "mode:albums", "menu:1", "artist_id:4"}),
         albums,
         "album_id",
         {"Sine Studies\nPeer Tone Ensemble", "Square Moods\nPeer Tone Ensemble"}},
        {Value::array({"browselibrary", "items", 0, 100, "mode:artists", "menu:1"}),
         albums,
         "artist_id",
         {"Noise Collective", "Peer Tone Ensemble"}},
        {Value::array({"browselibrary", "items", 0, 100, "mode:genres", "menu:1"}),
         albums,
         "genre_id",
         {"Ambient", "Electronic", "Experimental"}},
        {Value::array({"browselibrary", "items", 0, 100, "mode:tracks", "menu:1", "artist_id:4"}),
         tracks,
         "track_id",
         {"Study in A", "Study in C", "Study in E", "Low Square", "Mid Square"}},
        {Value::array({"contextmenu", 0, 100, "menu:track", "track_id:7"}),
         capture("jsonrpc-trackinfo-items")["reply"]["result"],
         nullptr,
         {"Add to End", "Play Next", "Play", "Save to Favorites", "Album Artist: Peer Tone Ensemble",
          "Track Artist: Peer Tone Ensemble", "Album: Square Moods", "Genre: Ambient", "Year: 2020", "Show Artwork",
          "More Info"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.words.description());
        Value level = menuLevel(test.words);
        // Built as a JSON array to be compared with texts() in one go, which covers order, number
        // and content of the rows.
        Value ownRows = Value::array();
        for (const std::string& text : test.texts) ownRows.addObject(text);
        EXPECT_EQ(texts(level), ownRows);
        // Row for row, the base's defaults and the window as captured; the
        // album rows' "commonParams" lead the next level to their tracks.
        Value first = level["item_loop"].objectAtIndex(0).deepCopy();
        Value capturedFirst = test.shapedLike["item_loop"].objectAtIndex(0).deepCopy();
        if (test.idKey) {
            // Exactly one key is expected. It is checked here and then removed on both sides,
            // because an artist row names "artist_id" where the album row whose shape it borrows
            // has a key of its own.
            EXPECT_EQ(first["commonParams"].allKeys(), std::vector<Value>{Value(test.idKey)});
            first.removeObjectForKey("commonParams");
            capturedFirst.removeObjectForKey("commonParams");
        }
        expectSameShape(first, capturedFirst, "first row");
        expectSameDefaults(level["base"], test.shapedLike["base"]);
        expectSameShape(level["window"], test.shapedLike["window"], "window");
        // The count is that of the whole level. It equals the number of rows here because a page
        // of 100 from 0 holds them all.
        EXPECT_EQ(level["count"].intValue(), int(test.texts.size()));
    }
    // The level's own mode must come back in the play action, or playing a row would refer to
    // another list than the one shown. The "random" order is a fixed one here: row 1 is "Sine
    // Studies", album 2.
    Value random = menuLevel(cases[0].words);
    EXPECT_EQ(random["base"]["actions"]["playControl"]["params"]["mode"].stringValue(), "randomalbums");
    EXPECT_EQ(random["item_loop"].objectAtIndex(1)["commonParams"]["album_id"].stringValue(), "2");
    // The artist filter has to travel into the actions as well. Without "artist_id" 4 in them,
    // "play" and "more" would no longer be limited to that artist's tracks.
    Value artistTracks = menuLevel(cases[4].words)["base"]["actions"];
    EXPECT_EQ(artistTracks["play"]["params"]["artist_id"].stringValue(), "4");
    EXPECT_EQ(artistTracks["more"]["params"]["artist_id"].stringValue(), "4");
}

// Covers an unknown mode, an unknown track, an album information without an album, and a context
// menu of no kind or of one the library does not make. The answer is an empty dictionary, which
// differs from a refusal: the client gets a reply.
TEST_F(FakeMenusTest, WhatTheLibraryCannotMakeIsAnEmptyResult) {
    for (const Value& words :
         {Value::array({"browselibrary", "items", 0, 100, "mode:nosuchmode", "menu:1"}),
          Value::array({"trackinfo", "items", 0, 100, "track_id:999", "menu:1"}),
          Value::array({"albuminfo", "items", 0, 100, "menu:1"}), Value::array({"contextmenu", 0, 100, "menu:1"}),
          Value::array({"contextmenu", 0, 100, "menu:genre", "genre_id:2"})}) {
        SCOPED_TRACE(words.description());
        EXPECT_EQ(menuLevel(words), Value::dictionary());
    }
}

// Every entry of the recorded home menu and of its My Music part, asked as
// a client asks it (a "go" for its first page), is answered.
TEST_F(FakeMenusTest, EveryEntryOfTheRecordedHomeMenuIsAnswered) {
    Value entries = capture("jsonrpc-menu-direct")["reply"]["result"]["item_loop"];
    // Without this guard an empty capture would pass, as the loop below would check nothing.
    ASSERT_GT(entries.count(), 0u);
    for (const Value& entry : entries.items()) {
        std::string node = entry["node"].stringValue();
        // Entries of other nodes and entries without actions are passed over; they send no command
        // this test could check.
        if ((node != "home" && node != "myMusic") || !entry["actions"].isDictionary()) continue;
        Value actions = entry["actions"];
        for (const Value::Entry& named : actions.entries()) {
            // An action may hold a list of choices, each with a command of its own. A plain action
            // is wrapped into a list of one, so the same loop serves both.
            Value choices = named.second["choices"].isArray() ? named.second["choices"] : Value::array({named.second});
            for (const Value& action : choices.items()) {
                // A copy, since the page and the parameters are appended to it and would otherwise
                // end up in the recorded entry.
                Value words = action["cmd"].deepCopy();
                // The page goes in before the parameters, because start and size are read by
                // position and parameters by their tag. A command "browselibrary items" with the
                // parameter mode = albums becomes "browselibrary items 0 100 mode:albums".
                if (named.first == Value("go")) {
                    words.addObject(0);
                    words.addObject(100);
                }
                Value params = action["params"];
                if (params.isDictionary())
                    for (const Value::Entry& param : params.entries())
                        words.addObject(param.first.stringValue() + ":" + param.second.stringValue());
                SCOPED_TRACE(entry["text"].stringValue() + ": " + JSONRepresentation(words).value_or("?"));
                // An empty dictionary passes too. The test asks that the command is answered at
                // all, not what the level holds.
                EXPECT_TRUE(menuLevel(words).isDictionary());
            }
        }
    }
}

// Each command recorded in tests/data/player-menus, sent over CometD as the
// recording sent it, without a player and then with one: refused where
// the server refused it, with its error, else answered on the streaming
// connection; the menus the library does not make (the settings, apps,
// views, rescan, image browser, information) with the recorded rows.
TEST_F(FakeMenusTest, WhatAServerDoesForAPlayerOnlyIsRefusedWithoutOneAsRecorded) {
    // Each name picks one recording file, which holds the exchanges without a player and with one.
    const char* recordings[] = {"alarmsettings", "audioscrobbler-settings", "browselibrary-albums", "crossfadesettings",
                                "dontstopthemusicsetting", "globalsearch", "imagebrowser", "myapps",
                                "randomplaygenrelist", "randomplaylibrarylist", "replaygainsettings",
                                "rescanplugin-menu", "search", "selectRemoteLibrary", "selectVirtualLibrary",
                                "sleepsettings", "syncsettings", "systeminfo", "titles-search"};
    // The rows of these come from the fake library's own content, so their texts are not compared
    // with the recorded ones. Their success and error fields still are.
    const std::set<std::string> libraryMade = {"browselibrary-albums", "globalsearch", "search", "titles-search"};
    // Two connections, as a CometD client has: commands and their direct replies use the first,
    // delivered results arrive on the second.
    RawClient client(server.port()), stream(server.port());
    std::string clientId = openSession(client, stream);
    for (const char* name : recordings) {
        Value exchanges = readTestJSON(std::string("player-menus/cometd-player-") + name + ".json")["exchanges"];
        for (const Value& exchange : exchanges.items()) {
            SCOPED_TRACE(std::string(name) + " for " + exchange["player"].stringValue());
            // The recorded message is edited below. The message is a handle into this copy, so the
            // changes are in the request when it is sent.
            Value request = exchange["request"].deepCopy();
            Value message = request.objectAtIndex(0);
            // The recorded session does not exist on this server, so the id is replaced both in
            // the message and in the channel the result is to be delivered on.
            message.setObject(clientId, "clientId");
            message["data"].setObject("/" + clientId + "/slim/request", "response");
            client.send(post("/cometd", *JSONRepresentation(request)));
            Value reply = JSONValue(client.readResponse().body).objectAtIndex(0);
            Value recorded = exchange["reply"].objectAtIndex(0);
            EXPECT_EQ(reply["successful"], recorded["successful"]);
            // Where the recording has no error, ours must have none either, as two missing values
            // compare equal.
            EXPECT_EQ(reply["error"], recorded["error"]);
            Value delivered = exchange["delivered"].objectAtIndex(0)["data"];
            // A refused command has no delivery. Waiting for one would fail, or take the message
            // that belongs to a later exchange.
            if (!delivered) continue;
            // Read for library-made levels too, though their rows are not compared: a message left
            // on the stream would be taken for the next exchange's answer.
            Value data = nextMessage(stream)["data"];
            ASSERT_TRUE(data.isDictionary());
            if (!libraryMade.count(name)) {
                EXPECT_EQ(texts(data), texts(delivered));
            }
        }
    }
}

// A context menu is made for a player: asked without one it is refused as
// the global search is, on JSON-RPC by a closed connection, on CometD with
// the recorded error, also where a test serves its rows. The track and
// album information answer either way.
TEST_F(FakeMenusTest, AContextMenuAskedWithoutAPlayerIsRefused) {
    // The same words are used throughout the test, so the presence of the player is what decides
    // between answer and refusal.
    Value album = Value::array({"contextmenu", 0, 100, "menu:album", "album_id:2"});
    EXPECT_TRUE(refuses("", album));
    EXPECT_GT(menuLevel(album)["item_loop"].count(), 0u);
    // The counterpart: these two levels can be made from the library alone, so a missing player
    // must not stop them.
    for (const Value& words : {Value::array({"trackinfo", "items", 0, 100, "track_id:4", "menu:1"}),
                               Value::array({"albuminfo", "items", 0, 100, "album_id:2", "menu:1"})})
        EXPECT_GT(command("", words)["item_loop"].count(), 0u) << words.description();

    RawClient client(server.port()), stream(server.port());
    std::string clientId = openSession(client, stream);
    // The message is put together by hand, with an empty player id in front of the words. The
    // "response" channel names the session, as the result of an accepted command would go there.
    Value request = Value::dictionary({{"request", Value::array({"", album})}, {"response", "/" + clientId + "/slim/request"}});
    Value message = Value::dictionary({{"channel", "/slim/request"}, {"clientId", clientId}, {"id", 7}, {"data", request}});
    client.send(post("/cometd", *JSONRepresentation(Value::array({message}))));
    Value reply = JSONValue(client.readResponse().body).objectAtIndex(0);
    // On CometD the connection stays usable, and the refusal is told in the reply by "successful"
    // and "error".
    EXPECT_EQ(reply["successful"], Value::boolean(false));
    EXPECT_EQ(reply["error"], Value("invalid request: Missing client!"));

    // The temporary helper may go at once, because the menu it sets up stays with the server. The
    // scripted level must not get round the need for a player: without one the command is still
    // refused, with one it gives the scripted count of 0.
    FakeMenus(server).serveMenu({"contextmenu"}, Value::dictionary({{"count", 0}}));
    EXPECT_TRUE(refuses("", album));
    EXPECT_EQ(menuLevel(album)["count"], Value(0));
}

// The library's faults reach its menu levels as they reach its queries.
TEST_F(FakeMenusTest, InjectedFaultsReachTheMenuLevels) {
    // The same request is sent for each fault, so the difference in the answers comes from the
    // fault alone.
    Value albums = Value::array({"browselibrary", "items", 0, 100, "mode:albums", "menu:1"});
    server.library().injectFault("browselibrary items", FakeQueryFault::MissingLoop, 0);
    Value missing = menuLevel(albums);
    // The count still tells of three albums while the rows are missing, which is the contradiction
    // a client has to cope with.
    EXPECT_EQ(missing["count"].intValue(), 3);
    EXPECT_FALSE(missing["item_loop"]);
    server.library().injectFault("browselibrary items", FakeQueryFault::Error, 0);
    // The error fault shows as a closed connection and is used up by this request: the next one
    // gets its three rows again.
    EXPECT_TRUE(refuses(Kitchen, albums));
    EXPECT_EQ(menuLevel(albums)["item_loop"].count(), 3u);
}

TEST_F(FakeMenusTest, LevelsArePagedByStartAndSize) {
    // The captured library has three albums, too few to need a second page.
    server.library().makeAlbums(250);
    struct Case {
        int start, size;
        size_t rows;
    };
    // The whole level in one page serves as the reference the partial pages are compared with.
    Value all = menuLevel(Value::array({"browselibrary", "items", 0, 250, "mode:albums", "menu:1"}));
    ASSERT_EQ(all["item_loop"].count(), 250u);
    // A page inside the level, one that runs over the end (200 + 100 leaves 50 of 250), the last
    // row alone, and one that starts right behind the last row and is empty.
    for (const Case& page : {Case{0, 100, 100}, Case{200, 100, 50}, Case{249, 1, 1}, Case{250, 100, 0}}) {
        SCOPED_TRACE(std::to_string(page.start) + "," + std::to_string(page.size));
        Value level =
            menuLevel(Value::array({"browselibrary", "items", page.start, page.size, "mode:albums", "menu:1"}));
        // The count is the size of the whole level whatever the page, so even the empty page at
        // 250 reports 250. A client can tell from it how much there is to fetch.
        EXPECT_EQ(level["count"].intValue(), 250);
        EXPECT_EQ(level["offset"].intValue(), page.start);
        EXPECT_EQ(level["item_loop"].count(), page.rows);
        if (page.rows > 0) {
            // The first row of a page is the row at "start" of the whole level: the page from 200
            // opens with row 200. An empty page has no first row to compare.
            EXPECT_EQ(level["item_loop"].objectAtIndex(0), all["item_loop"].objectAtIndex(size_t(page.start)));
        }
        EXPECT_EQ(level["base"]["actions"]["playControl"]["params"]["_index"].stringValue(),
                  std::to_string(page.start));
    }
    // Albums with covers name them; tracks keep their place in the whole level.
    EXPECT_EQ(all["item_loop"].objectAtIndex(0)["icon-id"].stringValue().size(), 8u);
    // Two tracks from position 1 on, so the first row of the reply is the album's second track.
    Value tracks = menuLevel(Value::array({"browselibrary", "items", 1, 2, "mode:tracks", "menu:1", "album_id:2"}));
    Value second = tracks["item_loop"].objectAtIndex(0);
    // The index counts from the start of the album, not of the page. With 0 here, playing this row
    // would begin with the wrong track.
    EXPECT_EQ(second["playallParams"]["play_index"].intValue(), 1);
    EXPECT_EQ(second["playControlParams"]["xmlbrowserPlayControl"].stringValue(), "1");
    // The start and size as the library was asked for them, which shows that the page reached it
    // unchanged.
    EXPECT_EQ(server.library().pages("browselibrary items").back(), std::make_pair(1, 2));
}

TEST_F(FakeMenusTest, PlaylistControlFillsThePlayersPlaylist) {
    // A command's words and the state of the player right after it: tracks affected, playlist,
    // current position and mode.
    struct Step {
        std::vector<std::string> words;
        // The number of tracks this command brought in, not the length of the playlist: adding
        // track 7 to three tracks answers 1.
        int count;
        std::vector<int> playlist;
        int index;
        const char* mode;
    };
    // The steps build on each other. An unknown track changes nothing; a load replaces the list
    // and starts at "play_index"; an add goes to the end. An insert goes behind the current track:
    // with 4, 5, 6, 7 at index 2, album 1 lands between 6 and 7. Index and mode stay as they are
    // for adds and inserts, and a track may be in the list twice.
    const std::vector<Step> steps = {
        {{"cmd:add", "track_id:999"}, 0, {}, 0, "stop"},
        {{"cmd:load", "album_id:2", "menu:1", "sort:albumtrack", "play_index:2"}, 3, {4, 5, 6}, 2, "play"},
        {{"cmd:add", "track_id:7", "useContextMenu:1"}, 1, {4, 5, 6, 7}, 2, "play"},
        {{"cmd:insert", "album_id:1"}, 3, {4, 5, 6, 1, 2, 3, 7}, 2, "play"},
        {{"cmd:load", "track_id:4", "useContextMenu:1", "userInterfaceIdiom:Hovra"}, 1, {4}, 0, "play"},
        {{"cmd:add", "playlist_id:9"}, 3, {4, 4, 5, 6}, 0, "play"},
        // A folder plays every track below it, subfolders where they stand.
        {{"cmd:load", "folder_id:12", "play_index:3"}, 5, {4, 5, 6, 7, 8}, 3, "play"},
        {{"cmd:insert", "folder_id:13"}, 3, {4, 5, 6, 7, 4, 5, 6, 8}, 3, "play"},
    };
    for (const Step& step : steps) {
        Value words = Value::array({"playlistcontrol"});
        // Each argument is a word of its own behind the command's name, in the order of the table.
        for (const std::string& word : step.words) words.addObject(word);
        SCOPED_TRACE(words.description());
        EXPECT_EQ(command(Kitchen, words), Value::dictionary({{"count", step.count}}));
        EXPECT_EQ(playlistIds(), step.playlist);
        EXPECT_EQ(server.playerModel().player(Kitchen)->index, step.index);
        EXPECT_EQ(server.playerModel().player(Kitchen)->mode, step.mode);
    }
    // Other players and other commands are not the server's to dispatch.
    EXPECT_TRUE(refuses("00:04:20:99:99:99", Value::array({"playlistcontrol", "cmd:load", "track_id:4"})));
    // An unknown verb closes the connection although the player and the track are both known.
    EXPECT_TRUE(refuses(Kitchen, Value::array({"playlistcontrol", "cmd:move", "track_id:4"})));
}

TEST_F(FakeMenusTest, FavoritesPlayTheirTracksAndDeletedPlaylistsAreGone) {
    Value level = menuLevel(Value::array({"favorites", "items", 0, 100, "menu:favorites"}));
    // Favourites are listed under their own titles, in stored order; their item ids count from 0
    // in the same order.
    EXPECT_EQ(texts(level), Value::array({"Study in C", "Low Square"}));
    EXPECT_EQ(level["item_loop"].objectAtIndex(1)["params"], Value::dictionary({{"item_id", "1"}}));
    // A favourite that is a track is played when chosen. The folder further down has no such
    // "goAction", so choosing it opens it instead.
    EXPECT_EQ(level["item_loop"].objectAtIndex(1)["goAction"], Value("play"));
    EXPECT_EQ(level["base"]["actions"]["add-hold"]["cmd"], Value::array({"favorites", "playlist", "insert"}));
    EXPECT_EQ(level["base"]["actions"]["go"]["cmd"], Value::array({"favorites", "items"}));

    // A favourites command with the playlist and the position it should leave behind.
    struct Step {
        Value words;
        std::vector<int> playlist;
        int index;
    };
    // Without an "item_id" the whole list is played, tracks 5 and 7. An insert goes behind the
    // current track, so 5, 7, 5 at index 0 becomes 5, 7, 7, 5. The unknown item 9 leaves the
    // playlist as the step before made it.
    const Step steps[] = {
        {Value::array({"favorites", "playlist", "play"}), {5, 7}, 0},
        {Value::array({"favorites", "playlist", "add", "item_id:0"}), {5, 7, 5}, 0},
        {Value::array({"favorites", "playlist", "insert", "item_id:1"}), {5, 7, 7, 5}, 0},
        {Value::array({"favorites", "playlist", "play", "item_id:1"}), {7}, 0},
        {Value::array({"favorites", "playlist", "play", "item_id:9"}), {7}, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.words.description());
        // The reply is not looked at: item 9 has nothing to play, and what counts is the player's
        // state afterwards.
        command(Kitchen, step.words);
        EXPECT_EQ(playlistIds(), step.playlist);
        EXPECT_EQ(server.playerModel().player(Kitchen)->index, step.index);
    }
    EXPECT_TRUE(refuses(Kitchen, Value::array({"favorites", "playlist", "move"})));

    // A folder opens its own level and plays its own tracks.
    server.library().changeContent([](FakeLibraryContent& content) {
        // The folder is the third favourite, hence id "2". Its children carry the folder's id in
        // front, and stand for tracks 6 and 8.
        content.favorites.push_back({"2", "Evening", 0, true, {{"2.0", "Study in E", 6}, {"2.1", "Mid Square", 8}}});
    });
    Value folder =
        menuLevel(Value::array({"favorites", "items", 0, 100, "menu:favorites"}))["item_loop"].objectAtIndex(2);
    EXPECT_EQ(folder["hasitems"], Value(1));
    EXPECT_FALSE(folder["goAction"]);
    EXPECT_EQ(texts(menuLevel(Value::array({"favorites", "items", 0, 100, "menu:favorites", "item_id:2"}))),
              Value::array({"Study in E", "Mid Square"}));
    // Playing a folder loads its children in order and replaces track 7 from the steps above.
    command(Kitchen, Value::array({"favorites", "playlist", "play", "item_id:2"}));
    // The extra parentheses keep the macro from taking the comma in the braces as the end of its
    // argument.
    EXPECT_EQ(playlistIds(), (std::vector<int>{6, 8}));

    // The words are those of a context menu entry. The deletion goes by "playlist_id", and the
    // other words must do no harm.
    EXPECT_EQ(command(Kitchen, Value::array({"jiveplaylists", "delete", "menu:track", "menu_all:1", "isContextMenu:1",
                                             "playlist_id:9", "playlist:Evening"})),
              Value::dictionary());
    // The playlist has to be gone in both places, from the list of playlists and as a source of
    // tracks.
    EXPECT_EQ(menuLevel(Value::array({"playlists", 0, 9}))["count"].intValue(), 0);
    EXPECT_EQ(menuLevel(Value::array({"playlists", "tracks", 0, 9, "playlist_id:9"}))["count"].intValue(), 0);
    // The deletion is on the library's record once, so the two queries after it did not count as
    // deletions.
    EXPECT_EQ(server.library().queries("jiveplaylists delete").size(), 1u);
}

// "Save to Favorites" asks first; the favourite it adds is listed last, a
// deleted one is gone, and a list without any says "Empty".
TEST_F(FakeMenusTest, FavoritesAreAddedAfterTheQuestionAndDeleted) {
    // The address of track 4, "Study in A", with its spaces escaped. It is what ties the new
    // favourite to the track when it is played below.
    const std::string url =
        "file:///srv/media/music/Peer%20Tone%20Ensemble/Sine%20Studies/01%20-%20Study%20in%20A.flac";
    // This command adds nothing by itself. It returns a small menu whose second row holds the
    // command that does.
    Value question =
        command(Kitchen, Value::array({"jivefavorites", "add", "isContextMenu:1", "url:" + url, "title:Study in A"}));
    EXPECT_EQ(texts(question), Value::array({"Cancel", "Add Study in A"}));
    Value add = question["item_loop"].objectAtIndex(1);
    EXPECT_EQ(add["nextWindow"], Value("grandparent"));
    // Title and address travel in the row's params, as the client has nothing else to build the
    // real "favorites add" from.
    EXPECT_EQ(add["actions"]["go"]["params"], Value::dictionary({{"title", "Study in A"}, {"url", url}}));
    EXPECT_TRUE(refuses("", Value::array({"jivefavorites", "add", "title:Study in A"})));

    // What the client sends once the second row is chosen.
    EXPECT_EQ(command(Kitchen, Value::array({"favorites", "add", "url:" + url, "title:Study in A"})),
              Value::dictionary());
    Value level = menuLevel(Value::array({"favorites", "items", 0, 100, "menu:favorites"}));
    EXPECT_EQ(texts(level), Value::array({"Study in C", "Low Square", "Study in A"}));
    // The new favourite is the third, item 2. That it plays track 4 shows that the address was
    // matched with a library track.
    command(Kitchen, Value::array({"favorites", "playlist", "play", "item_id:2"}));
    EXPECT_EQ(playlistIds(), std::vector<int>{4});

    // The ids are those of the first listing. They must stay put while entries go: if the list
    // were renumbered after each deletion, "1" would remove the last of two and "2" would find
    // nothing, leaving one favourite.
    for (const char* id : {"0", "1", "2"})
        command(Kitchen, Value::array({"favorites", "delete", std::string("item_id:") + id}));
    level = menuLevel(Value::array({"favorites", "items", 0, 100, "menu:favorites"}));
    // An empty list is shown as one row that does nothing when chosen, not as a level without
    // rows.
    EXPECT_EQ(texts(level), Value::array({"Empty"}));
    EXPECT_EQ(level["item_loop"].objectAtIndex(0)["action"], Value("none"));
}

TEST_F(FakeMenusTest, APlayedTrackShowsInTheStatusAndItsNotifications) {
    RawClient connection(server.port()), stream(server.port());
    subscribe(connection, stream, "cometd-slim-subscribe-playerstatus");
    // The subscription answers with the current state first. It must be read here, or it would be
    // taken for the push that the load causes.
    EXPECT_EQ(nextMessage(stream)["data"]["mode"].stringValue(), "stop");

    // Sent on a connection of its own; the subscriber learns of the change through the stream
    // alone.
    command(Kitchen, Value::array({"playlistcontrol", "cmd:load", "track_id:4"}));
    Value pushed = nextMessage(stream);
    // The shape is compared with a recorded push, the values with the track just loaded, as the
    // recording was made with other content.
    expectSameShape(pushed, capturedPush(2));
    EXPECT_EQ(pushed["data"]["mode"].stringValue(), "play");
    EXPECT_EQ(pushed["data"]["playlist_loop"].objectAtIndex(0)["title"].stringValue(), "Study in A");
    // Asks for the status once more directly, so that the push and the query are shown to agree.
    Value status = command(Kitchen, Value::array({"status", "-", 1, "tags:uBJjKlaxcNo"}));
    EXPECT_EQ(status["mode"].stringValue(), "play");
    EXPECT_EQ(status["playlist_loop"].objectAtIndex(0)["id"].intValue(), 4);
}

TEST_F(FakeMenusTest, MainMenuIsPushedOnMenuStatusAsCaptured) {
    Value entries = capture("jsonrpc-menu-direct")["reply"]["result"]["item_loop"];
    // The recorded entries are fed in and must come out unchanged, first as a direct reply and
    // then as a push.
    FakeMenus(server).serveMainMenu(entries);
    EXPECT_EQ(expectCapturedShape("jsonrpc-menu-direct"), capture("jsonrpc-menu-direct")["reply"]["result"]);

    RawClient connection(server.port()), stream(server.port());
    std::string clientId = subscribe(connection, stream, "cometd-slim-subscribe-menustatus");
    // The server lists the players whose menu status is subscribed to; a menu push without such a
    // subscription would reach nobody.
    EXPECT_EQ(FakeMenus(server).menuStatusPlayers(), std::vector<std::string>{Kitchen});
    // Asked this way the command answers an empty dictionary, and the menu itself arrives on the
    // stream.
    EXPECT_EQ(expectCapturedShape("jsonrpc-menu-nodirect-player"), Value::dictionary());
    Value pushed = nextMessage(stream);
    Value captured = capturedPush(12);
    expectSameShape(pushed, captured);
    // The channel names both the session and the player, so a client with several players can tell
    // whose menu it is.
    EXPECT_EQ(pushed["channel"].stringValue(), "/" + clientId + "/slim/menustatus/" + Kitchen);
    EXPECT_EQ(pushed["data"], captured["data"]);

    RawClient noPlayer(server.port());
    // The recorded bytes are sent as they are, for a player that is not named: there is no menu to
    // push and the connection is closed.
    noPlayer.send(capture("jsonrpc-menu-nodirect-noplayer")["http_request_raw"].string());
    EXPECT_TRUE(noPlayer.closedWithoutBytes());
}

TEST_F(FakeMenusTest, MainMenuIconsAreServedAsPictures) {
    // The pictures belong to the served menu, so it has to be set up before they are asked for.
    FakeMenus(server).serveMainMenu(capture("jsonrpc-menu-direct")["reply"]["result"]["item_loop"]);
    for (const char* path : {"/plugins/ExtendedBrowseModes/html/randomalbums.png", "/html/images/artists.png"}) {
        SCOPED_TRACE(path);
        RawClient client(server.port());
        client.send("GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        auto response = client.readResponse();
        EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
        // Decoding the body shows that it is a real picture, which a status of 200 alone would
        // not.
        auto image = Image::imageWithData(std::vector<uint8_t>(response.body.begin(), response.body.end()));
        // Stops the test when decoding failed, because the next line looks into the image.
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), image->height());
    }
}

// With the library and the player answering, what neither knows is still
// closed without a byte, the player's command as the server's.
TEST_F(FakeMenusTest, UnknownCommandsAreClosedWithoutAByte) {
    for (const char* name : {"jsonrpc-error-unknown-command", "jsonrpc-error-unknown-player"}) {
        RawClient client(server.port());
        // Each recorded request gets a fresh connection, as the expected answer is that the server
        // closes it.
        client.send(capture(name)["http_request_raw"].string());
        EXPECT_TRUE(client.closedWithoutBytes()) << name;
    }
    // The player exists here, so it is the command alone that is not known.
    EXPECT_TRUE(refuses(Kitchen, Value::array({"nosuchcommand", 0, 100, "menu:1"})));
}

TEST_F(FakeMenusTest, ControlRowsCarryTheKeysTheirCellsReadAndTheirActionsAreAnswered) {
    Value captured = capture("jsonrpc-menu-direct")["reply"]["result"]["item_loop"];
    // Takes the captured entries along as the material for the rows, and answers under the given
    // command.
    FakeMenus(server).serveControlMenu({"controls", "items"}, captured);

    Value level = menuLevel(Value::array({"controls", "items", 0, 100}));
    // The last row carries a "textarea" and no text, hence the empty value at the end.
    EXPECT_EQ(texts(level), Value::array({"Repeat", "Shuffle", "Squeezebox Name", "Bass", "Alarms", "Alarm Time",
                                          Value()}));
    // The rows are read by position below, in the order checked just above.
    const Value& rows = level["item_loop"];
    EXPECT_EQ(rows.objectAtIndex(0)["choiceStrings"], Value::array({"Off", "Song", "Playlist"}));
    EXPECT_EQ(rows.objectAtIndex(2)["input"]["initialText"], Value("Kitchen"));
    // Names the tag the chosen value is sent under, which is why the command further down says
    // "value:12".
    EXPECT_EQ(rows.objectAtIndex(3)["actions"]["do"]["params"]["valtag"], Value("value"));
    EXPECT_TRUE(rows.objectAtIndex(4)["actions"]["on"].isDictionary());
    EXPECT_EQ(rows.objectAtIndex(5)["input"]["_inputStyle"], Value("time"));
    EXPECT_TRUE(rows.objectAtIndex(6)["textarea"].isString());

    // What the rows send is answered, and the player's name input changes the player.
    EXPECT_EQ(command(Kitchen, Value::array({"mixer", "bass", "value:12"})), Value::dictionary());
    EXPECT_EQ(command(Kitchen, Value::array({"alarm", "enableall"})), Value::dictionary());
    // Unlike the two commands before it, this one has an effect to look for: the player in the
    // model carries the new name.
    command(Kitchen, Value::array({"name", "Den"}));
    EXPECT_EQ(server.playerModel().player(Kitchen)->name, "Den");
}

}  // namespace
}  // namespace hv
