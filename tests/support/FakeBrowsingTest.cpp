/*
 * Checks how the fake server answers browsing, searching and playing commands, and what those
 * commands do to a player's playlist. Each test starts with an active library and one player; the
 * plug-in tests add a plug-in tree, send command words and compare the rows of the reply. The
 * navigation tests take item ids from the actions of one reply to build the next command, as a
 * client would. Playing is checked in the player model rather than in the reply, so a command that
 * answers well but queues the wrong tracks still fails.
 */
#include <gtest/gtest.h>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "tests/support/FakeMenus.h"
#include "tests/support/FakeServerFixture.h"

namespace hv {
namespace {

using Names = std::vector<std::string>;

// Comes from the same factory that SetUp() adds the player from, so commands sent with this id
// reach that player.
const std::string KitchenId = FakePlayer::kitchen().id;

// Plug-in levels, the global search and the playing of what they find,
// over JSON-RPC with the captured library and player Kitchen.
class FakeBrowsingTest : public FakeServerFixture {
protected:
    void SetUp() override {
        FakeServerFixture::SetUp();
        server.library().activate();
        server.playerModel().addPlayer(FakePlayer::kitchen());
    }

    void givePlugin(FakePlugin plugin) {
        // Replaces the whole plug-in list, so a second call in a test would drop the plug-in given
        // first.
        server.library().changeContent([&](FakeLibraryContent& content) { content.plugins = {std::move(plugin)}; });
    }
    // A command JSON-RPC refuses gets no reply at all.
    bool refused(const Value& words, const std::string& playerId = KitchenId) {
        // A raw client is used because the expected outcome is a connection closed with no bytes,
        // not a JSON body to parse.
        RawClient client(server.port());
        client.send(post("/jsonrpc.js", slimRequest(playerId, words)));
        return client.closedWithoutBytes();
    }
    static Names column(const Value& rows, const std::string& key) {
        Names values;
        // A row without the key gives "-", so it keeps its place in the list and differs from a
        // row whose value is 0, which gives "0". Numbers are compared as text: hasitems 1 reads as
        // "1".
        for (const Value& row : rows.items()) values.push_back(row[key] ? row[key].stringValue() : "-");
        return values;
    }
    Names playlistTitles() {
        std::optional<FakePlayer> player = server.playerModel().player(KitchenId);
        return player ? column(player->playlist, "title") : Names();
    }
    // Dereferences the player unchecked, so Kitchen must still be in the model; playlistTitles()
    // gives an empty list instead.
    std::string mode() { return server.playerModel().player(KitchenId)->mode; }
};

// The rows carry the keys, and the key types, of the captured plug-in
// browse reply; levels are named by the ids of their rows.
TEST_F(FakeBrowsingTest, PluginLevelsAreTheTreeInTheCapturedBrowseShape) {
    givePlugin(FakePlugin::podcasts());
    Value top = command(KitchenId, Value::array({"podcast", "items", 0, 100, "want_url:1"}));
    EXPECT_EQ(top["count"], Value(4));
    EXPECT_EQ(column(top["loop_loop"], "id"), (Names{"0", "1", "2", "3"}));
    EXPECT_EQ(column(top["loop_loop"], "type"), (Names{"link", "search", "text", "link"}));
    EXPECT_EQ(column(top["loop_loop"], "hasitems"), (Names{"1", "1", "0", "1"}));

    Value captured = capture("jsonrpc-browselibrary-albums")["reply"]["result"]["loop_loop"].objectAtIndex(0);
    Value playlist = command(KitchenId, Value::array({"podcast", "items", 0, 100, "item_id:0"}))["loop_loop"];
    // An assertion rather than an expectation, since the next line takes the first row.
    ASSERT_EQ(playlist.count(), 1u);
    Value row = playlist.objectAtIndex(0);
    EXPECT_EQ(row["image"], Value("/imageproxy/sinehour.png"));
    // The image has been checked by itself and is taken out here, because the exact dictionary
    // compared below does not hold it.
    row.removeObjectForKey("image");
    expectSameShape(row, captured);
    EXPECT_EQ(row, Value::dictionary(
                       {{"id", "0.0"}, {"name", "Sine Hour"}, {"type", "playlist"}, {"isaudio", 1}, {"hasitems", 1}}));

    // The audio items have their track's URL only when asked for.
    Value items =
        command(KitchenId, Value::array({"podcast", "items", 0, 100, "item_id:0.0", "want_url:1"}))["loop_loop"];
    // Ids are paths of row positions: 0.0.2 is the third row of level 0.0, itself the first row of
    // level 0. The first row here is not audio, so playing the level later yields three tracks
    // from four rows.
    EXPECT_EQ(column(items, "id"), (Names{"0.0.0", "0.0.1", "0.0.2", "0.0.3"}));
    EXPECT_EQ(column(items, "isaudio"), (Names{"0", "1", "1", "1"}));
    EXPECT_EQ(items.objectAtIndex(2)["url"], Value(server.library().content().tracks[4].url));
    EXPECT_FALSE(
        command(KitchenId, Value::array({"podcast", "items", 0, 100, "item_id:0.0"}))["loop_loop"].objectAtIndex(
            2)["url"]);

    struct Case {
        const char* what;
        Value words;
        Names names;
    };
    // The term "study in c" finds "Study in C", so case does not matter, while "udy" finds nothing
    // although it stands inside "Study". Leaving the term out lists all three names. An unknown
    // level is still answered, with a count of 0 and no rows.
    const Case cases[] = {
        {"a search with its term",
         Value::array({"podcast", "items", 0, 100, "item_id:1", "search:study in c"}),
         {"Study in C"}},
        {"a search no name matches", Value::array({"podcast", "items", 0, 100, "item_id:1", "search:udy"}), {}},
        {"a search without a term",
         Value::array({"podcast", "items", 0, 100, "item_id:1"}),
         {"Study in A", "Study in C", "Study in E"}},
        {"an unknown level", Value::array({"podcast", "items", 0, 100, "item_id:9.9"}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Value level = command(KitchenId, c.words);
        EXPECT_EQ(level["count"], Value(int(c.names.size())));
        EXPECT_EQ(column(level["loop_loop"], "name"), c.names);
    }
    // An unknown plug-in is refused outright, unlike an unknown level of a known plug-in, which
    // gets an empty answer.
    EXPECT_TRUE(refused(Value::array({"nosuchplugin", "items", 0, 100})));
}

// Asked with "menu:", a level comes in the menu form whose actions open
// the levels, take a search's text and play.
TEST_F(FakeBrowsingTest, PluginLevelsInTheMenuFormOpenSearchAndPlay) {
    givePlugin(FakePlugin::podcasts());
    Value top = command(KitchenId, Value::array({"podcast", "items", 0, 100, "menu:podcast"}));
    EXPECT_EQ(top["count"], Value(4));
    Value rows = top["item_loop"];
    EXPECT_EQ(column(rows, "text"),
              (Names{"Science Talks", "Find a Podcast", "Podcasts from the sample feeds.", "Station Logos"}));
    EXPECT_EQ(rows.objectAtIndex(2)["style"], Value("itemNoAction"));
    Value search = rows.objectAtIndex(1);
    EXPECT_TRUE(search["input"]);
    EXPECT_EQ(search["actions"]["go"]["params"],
              Value::dictionary({{"item_id", "1"}, {"menu", "podcast"}, {"search", "__TAGGEDINPUT__"}}));

    Value go = rows.objectAtIndex(0)["actions"]["go"];
    EXPECT_EQ(go["cmd"], Value::array({"podcast", "items"}));
    // The item ids here and in the play command below come out of the replies' own actions, so the
    // test fails if an action leads to the wrong level, even when the levels themselves are right.
    Value level = command(KitchenId, Value::array({"podcast", "items", 0, 100, "menu:podcast",
                                                   "item_id:" + go["params"]["item_id"].string()}));
    Value play = level["item_loop"].objectAtIndex(0)["actions"]["play"];
    EXPECT_EQ(play["cmd"], Value::array({"podcast", "playlist", "play"}));
    command(KitchenId, Value::array({"podcast", "playlist", "play", "item_id:" + play["params"]["item_id"].string()}));
    EXPECT_EQ(playlistTitles(), (Names{"Study in A", "Study in C", "Study in E"}));
}

// A menu-style level of many text rows comes page by page; rows of a
// test's own keep their odd keys.
TEST_F(FakeBrowsingTest, PluginLevelsArePagedAndTakeOddRows) {
    FakePluginItem nameless = FakePluginItem::link("", {});
    nameless.withoutId = true;
    nameless.fields = Value::dictionary({{"name", 42}});
    std::vector<FakePluginItem> rows = FakePluginItem::textRows(2000);
    // Put in front, the odd row makes 2001 rows in all and takes index 0, so that "Line n" sits at
    // index n in the names collected below.
    rows.insert(rows.begin(), nameless);
    givePlugin({"picks", rows});
    Names names;
    // Takes 21 pages: starts 0 to 1900 give 100 rows each and start 2000 gives the last one. The
    // count stays 2001 on every page, as it tells the size of the level and not of the page.
    for (int start = 0; start < 2001; start += 100) {
        Value page = command(KitchenId, Value::array({"picks", "items", start, 100}));
        EXPECT_EQ(page["count"], Value(2001));
        for (const Value& row : page["loop_loop"].items()) names.push_back(row["name"].stringValue());
    }
    ASSERT_EQ(names.size(), 2001u);
    EXPECT_EQ(names[1], "Line 1");
    EXPECT_EQ(names[2000], "Line 2000");
    // A page of one row holds just the odd item, whose name must still be the number 42 and not
    // the text "42", and which must have gained no id.
    Value odd = command(KitchenId, Value::array({"picks", "items", 0, 1}))["loop_loop"].objectAtIndex(0);
    EXPECT_FALSE(odd["id"]);
    EXPECT_EQ(odd["name"], Value(42));
}

// [command, "playlist", mode, "item_id:..."] plays a level's audio items
// or one item, as the modes of "playlistcontrol" do; no mode, no play.
TEST_F(FakeBrowsingTest, PluginPlaylistCommandsPlayTheLevelOrTheItem) {
    givePlugin(FakePlugin::podcasts());
    Value load = Value::array({"podcast", "playlist", "load", "item_id:0.0"});
    EXPECT_TRUE(command(KitchenId, load));
    EXPECT_EQ(playlistTitles(), (Names{"Study in A", "Study in C", "Study in E"}));
    EXPECT_EQ(mode(), "play");
    EXPECT_TRUE(server.received(KitchenId, load));

    // Starting from A, C, E, the add puts E at the end, giving A, C, E, E; the insert then brings
    // a second A in near the front, giving A, A, C, E, E.
    command(KitchenId, Value::array({"podcast", "playlist", "add", "item_id:0.0.3"}));
    command(KitchenId, Value::array({"podcast", "playlist", "insert", "item_id:0.0.1"}));
    EXPECT_EQ(playlistTitles(), (Names{"Study in A", "Study in A", "Study in C", "Study in E", "Study in E"}));
    // Playing replaces the playlist instead of extending it. The id 1.1 is the second result of
    // the search level taken without a term (A, C, E), hence "Study in C".
    command(KitchenId, Value::array({"podcast", "playlist", "play", "item_id:1.1"}));
    EXPECT_EQ(playlistTitles(), (Names{"Study in C"}));

    EXPECT_TRUE(refused(Value::array({"podcast", "playlist", "", "item_id:0.0"})));
    // An unknown item gets an answer with count 0 and leaves the playlist as it was, whereas the
    // empty mode above gets no answer at all.
    EXPECT_EQ(command(KitchenId, Value::array({"podcast", "playlist", "load", "item_id:7"})),
              Value::dictionary({{"count", 0}}));
    EXPECT_EQ(playlistTitles(), (Names{"Study in C"}));
    // The six are load, add, insert, play, the empty mode and the load of item 7. The refused one
    // stands at index 4, so a command is recorded even when it gets no reply.
    std::vector<Value> sent = server.commandWordsFor(KitchenId);
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[4], Value::array({"podcast", "playlist", "", "item_id:0.0"}));
}

// The search keys name tracks as "search" finds them; every key must hold.
TEST_F(FakeBrowsingTest, SearchedTracksArePlayedLoadedAddedAndInserted) {
    Value file = capture("jsonrpc-playlist-loadtracks");
    // The captured request is sent as its original text, and the result must equal the captured
    // one in its values, not just in its shape.
    EXPECT_EQ(resultOf(file["request"].string()), file["reply"]["result"]);
    EXPECT_EQ(playlistTitles(), (Names{"Study in A", "Study in C", "Study in E"}));

    struct Case {
        Value words;
        Names playlist;
    };
    // The order matters, since each case starts from the playlist the one before it left. The
    // noise tracks extend the three studies to six, loadtracks then cuts the list to "Mid Square",
    // and inserttracks adds the studies behind it. The last two cases find no track and must
    // change nothing; "track.genre" is no search key, though "genre.namesearch" with the same
    // value finds tracks.
    const Case cases[] = {
        {Value::array({"playlist", "playtracks", "track.titlesearch=Study"}),
         {"Study in A", "Study in C", "Study in E"}},
        {Value::array({"playlist", "addtracks", "contributor.namesearch=noise"}),
         {"Study in A", "Study in C", "Study in E", "White Noise", "Pink Noise", "Brown Noise"}},
        {Value::array({"playlist", "loadtracks", "genre.namesearch=Ambient", "track.titlesearch=mid"}), {"Mid Square"}},
        {Value::array({"playlist", "inserttracks", "album.titlesearch=sine%20studies"}),
         {"Mid Square", "Study in A", "Study in C", "Study in E"}},
        {Value::array({"playlist", "addtracks", "track.titlesearch=nothing"}),
         {"Mid Square", "Study in A", "Study in C", "Study in E"}},
        {Value::array({"playlist", "addtracks", "track.genre=Ambient"}),
         {"Mid Square", "Study in A", "Study in C", "Study in E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.description());
        EXPECT_TRUE(command(KitchenId, c.words));
        EXPECT_EQ(playlistTitles(), c.playlist);
    }
    EXPECT_EQ(mode(), "play");
    EXPECT_TRUE(server.waitForCommand(KitchenId, cases[0].words));
}

// The captured reply's shape and texts; its "My Music" leads to the kinds
// with hits and they to the hits, which play.
TEST_F(FakeBrowsingTest, GlobalSearchAnswersAsCapturedAndLeadsToItsHits) {
    Value top = expectCapturedShape("jsonrpc-globalsearch-items");
    Value captured = capture("jsonrpc-globalsearch-items")["reply"]["result"];
    for (const char* key : {"count", "title", "window", "offset"}) EXPECT_EQ(top[key], captured[key]) << key;
    EXPECT_EQ(top["base"], captured["base"]);
    Value myMusic = top["item_loop"].objectAtIndex(0);
    EXPECT_EQ(myMusic["text"], Value("My Music"));

    Value go = myMusic["actions"]["go"];
    std::string itemId = go["params"]["item_id"].string();
    // Only the end of the id is checked: the part before the underscore is the server's own, and a
    // made-up one finds nothing, as the last loop shows.
    EXPECT_TRUE(itemId.ends_with("_Study.0")) << itemId;
    Value kinds = command(KitchenId, Value::array({"globalsearch", "items", 0, 100, "item_id:" + itemId, "menu:1"}));
    EXPECT_EQ(column(kinds["item_loop"], "text"), (Names{"Albums", "Songs"}));

    std::string songsId = kinds["item_loop"].objectAtIndex(1)["actions"]["go"]["params"]["item_id"].string();
    // Starts at row 1, so "Study in A" is skipped while the count remains 3, the number of all
    // songs found.
    Value songs = command(KitchenId, Value::array({"globalsearch", "items", 1, 8, "item_id:" + songsId, "menu:1"}));
    EXPECT_EQ(songs["count"], Value(3)) << songs.description();
    EXPECT_EQ(column(songs["item_loop"], "text"), (Names{"Study in C", "Study in E"}));
    Value play = songs["base"]["actions"]["play"];
    // The play action is shared by the whole level, so its words are completed from two places:
    // the action's own params as "key:value" words, then the track id of the chosen row. The copy
    // keeps these additions out of the reply. Row 0 of this page is "Study in C".
    Value words = play["cmd"].deepCopy();
    Value params = play["params"];
    for (const Value::Entry& param : params.entries())
        words.addObject(param.first.stringValue() + ":" + param.second.stringValue());
    words.addObject("track_id:" + songs["item_loop"].objectAtIndex(0)["commonParams"]["track_id"].string());
    command(KitchenId, words);
    EXPECT_EQ(playlistTitles(), (Names{"Study in C"}));

    // A term without hits, an id with an unknown first part and an id of another form are answered
    // alike: count 0, and the "item_loop" key left out rather than empty.
    for (const char* what : {"search:zzz", "item_id:0badf00d_Study.0", "item_id:My Music"}) {
        SCOPED_TRACE(what);
        Value empty = command(KitchenId, Value::array({"globalsearch", "items", 0, 100, what, "menu:1"}));
        EXPECT_EQ(empty["count"], Value(0));
        EXPECT_FALSE(empty["item_loop"]);
    }
}

// The short and the full search: one page of the count asked for in each
// kind, "count" all of them.
TEST_F(FakeBrowsingTest, SearchPagesEachKindByTheSizeAsked) {
    server.library().makeAlbums(300);
    for (int size : {8, 50}) {
        Value found = command("", Value::array({"search", 0, size, "term:s"}));
        int total = 0;
        for (const char* kind : {"contributors", "albums", "genres", "tracks"}) {
            int count = found[std::string(kind) + "_count"].intValue();
            total += count;
            // The kind's own count tells all its hits and its loop holds at most one page: 300
            // hits asked for by 50 give a count of 300 and 50 rows.
            EXPECT_EQ(found[std::string(kind) + "_loop"].count(), size_t(std::min(count, size))) << kind;
        }
        // With more than 100 hits over four kinds, at least one kind has more than 25, so the page
        // size of 8 is sure to cut a list.
        EXPECT_GT(total, 100);
        EXPECT_EQ(found["count"], Value(total));
    }
}

// The podcast entry of the main menu opens the podcast plug-in's top level.
TEST_F(FakeBrowsingTest, ThePodcastEntryOpensThePodcastPlugin) {
    givePlugin(FakePlugin::podcasts());
    Value entry = FakeMenus::podcastEntry();
    FakeMenus(server).serveMainMenu(Value::array({entry}));
    Value menu = command(KitchenId, Value::array({"menu", 0, 100, "direct:1"}));
    EXPECT_EQ(column(menu["item_loop"], "id"), (Names{"podcast"}));
    // Ties the menu entry to the command sent next: the words written out below are the ones this
    // action names, with paging added.
    EXPECT_EQ(entry["actions"]["go"]["cmd"], Value::array({"podcast", "items"}));
    Value level = command(KitchenId, Value::array({"podcast", "items", 0, 100, "want_url:1"}));
    EXPECT_EQ(column(level["loop_loop"], "name"),
              (Names{"Science Talks", "Find a Podcast", "Podcasts from the sample feeds.", "Station Logos"}));
}

}  // namespace
}  // namespace hv
