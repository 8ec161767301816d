/*
 * Checks the fake server's library end to end: requests go over real local connections, and the
 * replies are compared with recorded ones or with values worked out from generated content. Every
 * test gives the library content first (captured, generated or hand-made), then asks through
 * JSON-RPC, a plain GET for covers, or a Cometd session, and reads the rows out of the reply's
 * loop. The library also records the queries and image requests it received, and several tests end
 * by checking those records. Content, injected faults and records belong to one shared library
 * object, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Image/Image.h"
#include "tests/support/FakeServerFixture.h"

namespace hv {
namespace {

using Pages = std::vector<std::pair<int, int>>;

// The helpers form a chain: call() wraps the command words into a request body, resultOf() sends
// it and unpacks the reply, and query() joins the two for a request without a player. column() and
// ids() then flatten one loop into a plain vector, so that row order can be compared in a single
// expectation.
class FakeLibraryTest : public FakeServerFixture {
protected:
    FakeLibrary& library() { return server.library(); }

    // The result of one JSON-RPC request on a connection of its own; nil
    // when the server closed it without a reply.
    Value resultOf(const std::string& body) {
        // A new connection per request keeps requests apart: one that the server closes or leaves
        // unanswered cannot disturb the next.
        RawClient client(server.port());
        client.send(post("/jsonrpc.js", body));
        return JSONValue(client.readResponse().body)["result"];
    }
    // The player's id and the words become the two entries of "params". With the words genres, 0,
    // 1 and the player 00:04:20:12:34:56, "params" is ["00:04:20:12:34:56", ["genres", 0, 1]]. The
    // request id is fixed at 1, which is enough because resultOf() sends one request per
    // connection.
    static std::string call(const Value& words, const std::string& playerId = "") {
        return *JSONRepresentation(Value::dictionary(
            {{"id", 1}, {"method", "slim.request"}, {"params", Value::array({playerId, words})}}));
    }
    Value query(const Value& words) { return resultOf(call(words)); }

    // The value of `key` in every row of the loop, as text ("" where the row has none).
    static std::vector<std::string> column(const Value& result, const std::string& loop, const std::string& key) {
        std::vector<std::string> values;
        // A row without the key still adds an entry, so the position in the vector stays the
        // position of the row.
        for (const Value& row : result[loop].items()) values.push_back(row[key] ? row[key].stringValue() : "");
        return values;
    }
    // An absent loop yields an empty vector, the same as an empty loop. Tests that must tell the
    // two apart compare the whole result instead.
    static std::vector<int> ids(const Value& result, const std::string& loop = "albums_loop") {
        std::vector<int> values;
        for (const Value& row : result[loop].items()) values.push_back(row["id"].intValue());
        return values;
    }

    RawClient::Response get(const std::string& target) {
        RawClient client(server.port());
        client.send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n\r\n");
        return client.readResponse();
    }
    // The value of a header, "" when it is absent. The name is matched exactly, case included, and
    // only right after a line break, so text inside another header's value is not taken for it.
    static std::string headerValue(const RawClient::Response& response, const std::string& name) {
        size_t at = response.rawHeader.find("\r\n" + name + ": ");
        if (at == std::string::npos) return "";
        // Skips the line break before the name (2 characters) and the ": " after it (2 more). For
        // "Content-Type", 12 characters long, the value starts 16 past the match.
        size_t start = at + name.size() + 4;
        // If no line break follows, find() gives npos and the count becomes huge; substr() then
        // cuts it to the end of the text, so the last header still reads correctly.
        return response.rawHeader.substr(start, response.rawHeader.find("\r\n", start) - start);
    }
};

TEST_F(FakeLibraryTest, TheCapturedLibraryAnswersAsRecorded) {
    // Off, it leaves library commands and covers alone, as the server did before.
    EXPECT_FALSE(query(Value::array({"albums", 0, 100})));
    EXPECT_EQ(get("/music/2/cover_150x150_f").statusLine, "HTTP/1.1 404 Not Found");

    library().activate();
    for (const char* name : {"jsonrpc-albums", "jsonrpc-albums-sort-new", "jsonrpc-artists", "jsonrpc-genres",
                             "jsonrpc-playlists", "jsonrpc-playlists-tracks", "jsonrpc-titles", "jsonrpc-musicfolder",
                             "jsonrpc-musicfolder-level1", "jsonrpc-musicfolder-level2", "jsonrpc-search",
                             "jsonrpc-songinfo", "jsonrpc-error-bad-params"}) {
        SCOPED_TRACE(name);
        Value recorded = capture(name)["reply"]["result"];
        // The recorded body is sent as it stands rather than rebuilt with call(), so the words
        // reach the server in the recorded form and order.
        Value result = resultOf(capture(name)["request"].string());
        expectSameShape(result, recorded);
        EXPECT_EQ(result, recorded) << result.description();
    }
    // The player's id does not matter; an unknown track is refused.
    EXPECT_EQ(resultOf(call(Value::array({"genres", 0, 1}), "00:04:20:12:34:56"))["count"], Value(3));
    // Asked on a raw client because resultOf() gives nil both for a closed connection and for a
    // reply without a result; only the connection itself shows that nothing was sent.
    RawClient unknown(server.port());
    unknown.send(post("/jsonrpc.js", call(Value::array({"songinfo", 0, 100, "track_id:99", "tags:e"}))));
    EXPECT_TRUE(unknown.closedWithoutBytes());
}

TEST_F(FakeLibraryTest, PagesFollowStartSizeAndCountAndAreRecordedWithTheirTime) {
    // The manual clock has to be in place before the first query, since the times recorded with
    // the queries are compared below. It moves only when the test advances it.
    auto clock = std::make_shared<ManualClock>();
    Clock::install(clock);
    library().makeAlbums(250);
    std::vector<int> seen;
    for (int start : {0, 100, 200}) {
        Value page = query(Value::array({"albums", start, 100, "tags:l"}));
        EXPECT_EQ(page["count"], Value(250));
        for (int id : ids(page)) seen.push_back(id);
        clock->advance(1.5);
    }
    // Three pages of 100, 100 and 50 rows. The total shows that no row is lost, and the set of the
    // same size shows that none comes twice across a page border.
    EXPECT_EQ(seen.size(), 250u);
    EXPECT_EQ(std::set<int>(seen.begin(), seen.end()).size(), 250u);
    // Numbers as text; past the end there are no rows and no loop; a size
    // that is no number means every row.
    EXPECT_EQ(query(Value::array({"albums", "300", "150"})), Value::dictionary({{"count", 250}}));
    // Rows 240 to 249 are what is left of 250, hence 10.
    EXPECT_EQ(query(Value::array({"albums", 240, "all"}))["albums_loop"].count(), 10u);

    // Pages are recorded as numbers even when the words were text, so "300" and "150" read as
    // {300, 150}. A size that is no number is recorded as -1.
    EXPECT_EQ(library().pages("albums"), (Pages{{0, 100}, {100, 100}, {200, 100}, {300, 150}, {240, -1}}));
    auto queries = library().queries();
    ASSERT_EQ(queries.size(), 5u);
    // The clock advanced once between the second and the third page, so their times differ by one
    // step of 1.5.
    EXPECT_EQ(queries[2].time - queries[1].time, 1.5);
    EXPECT_EQ(queries[0].words, Value::array({"albums", 0, 100, "tags:l"}));
    EXPECT_EQ(queries[0].clientId, "");
    library().clearRecords();
    EXPECT_TRUE(library().queries().empty());
}

TEST_F(FakeLibraryTest, AlbumsSortAsTheServerSortsThem) {
    FakeLibraryContent content;
    content.artists = {{1, "The Zombies"}, {2, "abba"}, {3, "Édith Piaf"}};
    // Sets just the fields that sorting looks at; the rest keep their defaults. The last argument
    // is the time the album was added, where a larger number is newer.
    auto album = [](int id, const char* title, int artistId, int year, double added) {
        FakeAlbum made;
        made.id = id;
        made.title = title;
        made.artistId = artistId;
        made.year = year;
        made.added = added;
        return made;
    };
    // The titles are chosen so that a plain byte comparison would fail: it would put "abba gold"
    // after "Zoo" and "Émile Rides" last of all. Albums 4 and 7 share artist and year, which
    // leaves the title to decide between them.
    content.albums = {album(1, "The Wall", 1, 1979, 50),     album(2, "2 Cellos", 2, 2011, 10),
                      album(3, "10 Years", 3, 1990, 40),     album(4, "Émile Rides", 1, 1965, 30),
                      album(5, "abba gold", 2, 1992, 60),    album(6, "Zoo", 3, 1960, 20),
                      album(7, "Los Lobos Live", 1, 1965, 5)};
    library().setContent(content);

    // The two vectors run in parallel, one entry per row: the ids give the order, the text keys
    // the heading under which each row is filed.
    struct Case {
        const char* sort;
        std::vector<int> ids;
        std::vector<std::string> textkeys;  // "" for none
    };
    // "10 Years" comes before "2 Cellos" because digits compare as text, "1" before "2". "The
    // Wall" would keep its place between "Los Lobos Live" and "Zoo" even with its article; its key
    // "W" instead of "T" is what shows that the article was dropped.
    const Case cases[] = {
        // Articles dropped, diacritics folded, case ignored, digits as text.
        {"sort:album", {3, 2, 5, 4, 7, 1, 6}, {"1", "2", "A", "E", "L", "W", "Z"}},
        {"", {3, 2, 5, 4, 7, 1, 6}, {"1", "2", "A", "E", "L", "W", "Z"}},
        // Newest first, without text keys.
        {"sort:new", {5, 1, 3, 4, 6, 2, 7}, {"", "", "", "", "", "", ""}},
        // Artist, then year, then album; the key is the artist's.
        {"sort:artflow", {5, 2, 6, 3, 4, 7, 1}, {"A", "A", "E", "E", "Z", "Z", "Z"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.sort);
        Value result = query(Value::array({"albums", 0, 100, "tags:las", test.sort}));
        EXPECT_EQ(ids(result), test.ids);
        EXPECT_EQ(column(result, "albums_loop", "textkey"), test.textkeys);
    }
    // Artists follow the same rules as album titles. By bytes "The Zombies" would come first,
    // since capitals precede small letters and accented letters follow both.
    EXPECT_EQ(column(query(Value::array({"artists", 0, 9, "tags:s"})), "artists_loop", "artist"),
              (std::vector<std::string>{"abba", "Édith Piaf", "The Zombies"}));

    // The hand-made content has no tracks, so the captured one takes its place. The expected order
    // is the reverse of the alphabetical one, so a sort by title could not pass for a sort by
    // track number.
    library().setContent(FakeLibraryContent::captured());
    EXPECT_EQ(column(query(Value::array({"titles", 0, 9, "album_id:1", "sort:tracknum"})), "titles_loop", "title"),
              (std::vector<std::string>{"White Noise", "Pink Noise", "Brown Noise"}));
}

TEST_F(FakeLibraryTest, TheGeneratedLibraryMixesTheFormsSortingMeets) {
    library().makeAlbums(20000);
    Value first = query(Value::array({"albums", 0, 20000, "tags:ljs"}));
    // An assertion rather than an expectation: the loop and the totals below mean nothing unless
    // the whole library came back.
    ASSERT_EQ(first["count"], Value(20000));
    std::set<std::string> textkeys;
    int withoutCover = 0;
    for (const Value& row : first["albums_loop"].items()) {
        textkeys.insert(row["textkey"].stringValue());
        if (!row["artwork_track_id"]) ++withoutCover;
    }
    // One album in ten has no cover. Its row lacks the "artwork_track_id" key.
    EXPECT_EQ(withoutCover, 2000);
    // All 26 letters and three digits occur, and nothing else: accented titles such as "Ångström
    // Rooms 12" must be filed under the plain letter, or a further key would show up here.
    EXPECT_EQ(textkeys, (std::set<std::string>{"1", "2", "9", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K",
                                                "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"}));
    EXPECT_EQ(FakeLibraryContent::generatedAlbum(12).title, "Ångström Rooms 12");
    // rfind() with position 0 can match only at the very start, so this tests for the prefix "The
    // ".
    EXPECT_EQ(FakeLibraryContent::generatedAlbum(10).title.rfind("The ", 0), 0u);
    EXPECT_EQ(FakeLibraryContent::generatedAlbum(13).title, "northern rooms 13");
    Value last = query(Value::array({"albums", 19950, 100, "sort:new"}));
    // The page asks for 100 rows from 19950, but only 50 remain before the end at 20000.
    EXPECT_EQ(last["albums_loop"].count(), 50u);
    // One artist for every three albums, rounded up: 20000 / 3 gives 6667. The count covers the
    // whole library although the page holds a single row.
    EXPECT_EQ(query(Value::array({"artists", 0, 1}))["count"], Value(6667));
}

TEST_F(FakeLibraryTest, FiltersAndSearchCategories) {
    library().activate();
    struct Case {
        Value words;
        std::string loop;
        std::vector<int> ids;
    };
    // Where a query may give several rows the order of the ids counts too: the tracks of artist 2
    // come as 3, 2, 1 without a sort word, while those of artist 4 come by track number. Folder 99
    // is unknown and gives no rows.
    const Case cases[] = {
        {Value::array({"albums", 0, 9, "artist_id:4"}), "albums_loop", {2, 3}},
        {Value::array({"albums", 0, 9, "genre_id:3"}), "albums_loop", {3}},
        {Value::array({"albums", 0, 9, "year:2021"}), "albums_loop", {1}},
        {Value::array({"albums", 0, 9, "search:square"}), "albums_loop", {3}},
        {Value::array({"artists", 0, 9, "genre_id:1"}), "artists_loop", {2}},
        {Value::array({"titles", 0, 9, "artist_id:2"}), "titles_loop", {3, 2, 1}},
        {Value::array({"titles", 0, 9, "artist_id:4", "sort:tracknum"}), "titles_loop", {4, 5, 6, 7, 8}},
        {Value::array({"titles", 0, 9, "year:2019", "search:study a"}), "titles_loop", {4}},
        {Value::array({"genres", 0, 9, "search:exp"}), "genres_loop", {1}},
        {Value::array({"playlists", 0, 9, "search:even"}), "playlists_loop", {9}},
        {Value::array({"musicfolder", 0, 9, "folder_id:15"}), "folder_loop", {1, 2, 3}},
        {Value::array({"musicfolder", 0, 9, "folder_id:99"}), "folder_loop", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.words.description());
        EXPECT_EQ(ids(query(test.words), test.loop), test.ids);
    }

    // Each category is paged on its own; "count" adds them all up.
    Value noise = query(Value::array({"search", 0, 2, "term:noise"}));
    // One contributor, one album and three tracks make 5. The page size of 2 shortens only the
    // track loop, to two rows, while "tracks_count" stays at 3.
    EXPECT_EQ(noise["count"], Value(5));
    EXPECT_EQ(noise["contributors_loop"],
              Value::array({Value::dictionary({{"contributor", "Noise Collective"}, {"contributor_id", 2}})}));
    EXPECT_EQ(noise["albums_count"], Value(1));
    EXPECT_EQ(noise["tracks_count"], Value(3));
    EXPECT_EQ(column(noise, "tracks_loop", "track"), (std::vector<std::string>{"Brown Noise", "Pink Noise"}));
    // A category without hits leaves out its keys altogether instead of reporting 0.
    EXPECT_FALSE(noise["genres_count"]);
    EXPECT_EQ(query(Value::array({"search", 0, 10, "term:electro"}))["genres_loop"],
              Value::array({Value::dictionary({{"genre", "Electronic"}, {"genre_id", 2}})}));
    EXPECT_EQ(query(Value::array({"search", 0, 10, "term:zzz"})), Value::dictionary({{"count", 0}}));
}

// Refused as the captured server refuses them, until a test gives them rows.
TEST_F(FakeLibraryTest, RadiosAndMusicServicesAreRefusedUnlessGivenRows) {
    library().activate();
    for (const char* name : {"jsonrpc-radios", "jsonrpc-music-services"}) {
        SCOPED_TRACE(name);
        Value file = capture(name);
        ASSERT_EQ(file["raw"], Value(""));
        RawClient client(server.port());
        client.send(post("/jsonrpc.js", file["request"].string()));
        EXPECT_TRUE(client.closedWithoutBytes());
    }

    library().changeContent([](FakeLibraryContent& content) {
        content.radios = FakeLibraryContent::sampleRadios();
        content.musicServices = FakeLibraryContent::sampleMusicServices();
    });
    Value radios = query(Value::array({"radios", 0, 100}));
    EXPECT_EQ(radios["count"], Value(3));
    EXPECT_EQ(column(radios, "radioss_loop", "name"),
              (std::vector<std::string>{"Local Radio", "Music Radio", "Search Radio"}));
    // Only the keys and the kinds of value matter here; the empty texts and the 0 stand for a text
    // and a number.
    expectSameShape(radios["radioss_loop"].objectAtIndex(0),
                    Value::dictionary({{"cmd", ""}, {"name", ""}, {"type", ""}, {"icon", ""}, {"weight", 0}}));
    // Starting at row 1 skips the first of the two services. "count" still gives the whole list,
    // not the rows that are left.
    Value services = query(Value::array({"music_services", 1, 100}));
    EXPECT_EQ(services["count"], Value(2));
    EXPECT_EQ(column(services, "music_servicess_loop", "name"), std::vector<std::string>{"Sound Archive"});
}

TEST_F(FakeLibraryTest, CoversAreRealImagesOfTheirOwnColour) {
    library().makeAlbums(10);
    FakeLibraryContent content = library().content();
    const std::string png = content.albums[0].artworkTrackId;
    const std::string jpeg = content.albums[1].artworkTrackId;
    // A real server also answers a cover by the id of any track of its album.
    auto trackOf = [&](const FakeAlbum& album) {
        for (const FakeTrack& track : content.tracks)
            if (track.albumId == album.id) return std::to_string(track.id);
        return std::string();
    };
    const std::string pngTrack = trackOf(content.albums[0]);
    const std::string jpegTrack = trackOf(content.albums[1]);
    Value albums = query(Value::array({"albums", 0, 10, "tags:j", "sort:new"}));
    std::set<std::string> listed;
    for (const Value& row : albums["albums_loop"].items())
        if (row["artwork_track_id"]) listed.insert(row["artwork_track_id"].string());
    // Ten albums, one of them without a cover, leave nine different cover ids.
    EXPECT_EQ(listed.size(), 9u);
    EXPECT_TRUE(listed.count(png) && listed.count(jpeg));

    // The id is that of the cover whose colour is expected. In the cases that ask by a track's id
    // it therefore differs from the id in the target.
    struct Case {
        std::string target;
        std::string type;
        int side;
        std::string id;
    };
    // The side comes from the size in the target, or is 300 when none is given. The type follows
    // the cover and not the ending of the path: "cover_50x50_f.jpg" of the PNG cover stays PNG,
    // and "cover.png" of the JPEG one stays JPEG.
    const Case cases[] = {
        {"/music/" + png + "/cover_150x150_f", "image/png", 150, png},
        {"/music/" + jpeg + "/cover_768x768_f", "image/jpeg", 768, jpeg},
        {"/music/" + jpeg + "/cover.jpg", "image/jpeg", 300, jpeg},
        {"/music/" + png + "/cover_50x50_f.jpg", "image/png", 50, png},
        {"/music/" + pngTrack + "/cover_768x768_F_000000", "image/png", 768, png},
        {"/music/" + jpegTrack + "/cover.png", "image/jpeg", 300, jpeg},
    };
    const auto capturedHeader = capturedHeaderNames(capture("artwork-music-2-cover-150x150"));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.target);
        auto response = get(test.target);
        EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
        EXPECT_EQ(response.headerNames, capturedHeader);
        EXPECT_EQ(headerValue(response, "Content-Type"), test.type);
        auto image = Image::imageWithData(std::vector<uint8_t>(response.body.begin(), response.body.end()));
        // Must hold before the lines below dereference the image.
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), test.side);
        EXPECT_EQ(image->height(), test.side);
        // The colour depends on the cover's id, so a reply with another album's cover would show
        // here. The first pixel is enough to compare; the tolerance of 3 per channel is needed
        // because JPEG does not keep colours exactly.
        auto color = FakeLibrary::imageColor(test.id);
        for (size_t channel = 0; channel < 3; ++channel)
            EXPECT_LE(std::abs(int(image->pixels()[channel]) - int(color[channel])), 3) << channel;
    }

    // Unknown ids and the album without a cover are missing as a path is on the server.
    auto missing = get("/music/abcdef12/cover_150x150_f");
    EXPECT_EQ(missing.statusLine, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(missing.headerNames, capturedHeaderNames(capture("artwork-404-unknown-path")));
    EXPECT_EQ(get("/music/" + png + "/other").statusLine, "HTTP/1.1 404 Not Found");

    // A broken cover is still answered with status 200 and its usual type; only the bytes cannot
    // be decoded. A client notices the fault at decoding, not in the header.
    library().setArtworkBroken(png);
    auto broken = get("/music/" + png + "/cover_150x150_f");
    EXPECT_EQ(broken.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(headerValue(broken, "Content-Type"), "image/png");
    EXPECT_FALSE(Image::imageWithData(std::vector<uint8_t>(broken.body.begin(), broken.body.end())));

    const std::string proxied = "/public/imageproxy?w=150&mode=o&u=http%3A%2F%2Fradio.example%2Flogo.png";
    library().serveImage(proxied, FakeImageFormat::Jpeg, 150);
    auto logo = get(proxied);
    EXPECT_EQ(headerValue(logo, "Content-Type"), "image/jpeg");
    EXPECT_EQ(Image::imageWithData(std::vector<uint8_t>(logo.body.begin(), logo.body.end()))->width(), 150);

    EXPECT_EQ(library().imageRequests().back(), proxied);
    // The path without its query string is enough to find the request, whereas the record itself
    // keeps the full target, as the line above shows.
    EXPECT_EQ(library().imageRequestCount("/public/imageproxy"), 1);
    // Asked for once in the table of cases and once after the cover was broken.
    EXPECT_EQ(library().imageRequestCount("/music/" + png + "/cover_150x150_f"), 2);
    // Six cases, two missing paths, the broken cover and the proxied logo. Requests answered with
    // 404 are recorded as well.
    EXPECT_EQ(library().imageRequests().size(), 10u);
}

TEST_F(FakeLibraryTest, FaultsHitTheirPageOnly) {
    library().makeAlbums(300);
    library().injectFault("albums", FakeQueryFault::MissingLoop, 0);
    library().injectFault("albums", FakeQueryFault::MissingLoop, 1);
    library().injectFault("albums", FakeQueryFault::EmptyPage, 2);
    library().injectFault("albums", FakeQueryFault::Error, 3);
    auto page = [&](int start) { return query(Value::array({"albums", start, 100})); };

    EXPECT_EQ(page(0), Value::dictionary({{"count", 300}}));
    // The same page again, now complete: a fault is used up by the query it strikes, which lets a
    // test follow a failure with a successful retry.
    EXPECT_EQ(page(0)["albums_loop"].count(), 100u);
    EXPECT_EQ(page(100), Value::dictionary({{"count", 300}}));
    // Unlike a missing loop, an empty page keeps the "albums_loop" key with no rows in it. Both
    // still report the full count of 300.
    EXPECT_EQ(page(200), Value::dictionary({{"count", 300}, {"albums_loop", Value::array()}}));
    RawClient failing(server.port());
    failing.send(post("/jsonrpc.js", call(Value::array({"albums", 100, 100}))));
    EXPECT_TRUE(failing.closedWithoutBytes());
    EXPECT_EQ(page(200)["albums_loop"].count(), 100u);
    // All six queries are recorded, the failed one included.
    EXPECT_EQ(library().pages("albums").size(), 6u);

    // A stalled query answers nothing and leaves its connection open: the
    // next request on it is the next one answered.
    library().injectFault("titles", FakeQueryFault::Stall, 0);
    RawClient stalled(server.port());
    stalled.send(post("/jsonrpc.js", call(Value::array({"titles", 0, 10}))));
    stalled.send(post("/jsonrpc.js", call(Value::array({"genres", 0, 10}))));
    // The first reply on the connection carries the 12 genres of the generated library, so the
    // titles query left nothing behind to be read.
    EXPECT_EQ(JSONValue(stalled.readResponse().body)["result"]["count"], Value(12));

    // The count changes between loads.
    library().setAlbumCount(320);
    Value grown = page(300);
    EXPECT_EQ(grown["count"], Value(320));
    // The grown library has 320 albums, so the page from 300, empty before, now holds 20.
    EXPECT_EQ(grown["albums_loop"].count(), 20u);
    library().setAlbumCount(50);
    EXPECT_EQ(page(0)["count"], Value(50));
    int tracks = 0;
    // Album i has 1 + i % 3 tracks, so albums 1, 2 and 3 have 2, 3 and 1. For 50 albums that makes
    // 101, which shows that the tracks shrink together with the albums.
    for (int i = 1; i <= 50; ++i) tracks += 1 + i % 3;
    EXPECT_EQ(query(Value::array({"titles", 0, 1}))["count"], Value(tracks));
}

TEST_F(FakeLibraryTest, OverCometdTheRowsComeOnTheStreamAndAFailureInTheReply) {
    library().makeAlbums(150);
    library().injectFault("albums", FakeQueryFault::Error, 1);
    // Two connections, as Cometd needs them: posts and their direct replies use the first, while
    // the second stays open for the rows the server pushes.
    RawClient command(server.port()), stream(server.port());
    std::string clientId = openSession(command, stream);
    // Sends one query and returns the direct reply, which only says whether the query was
    // accepted. The rows go to the channel named in "response", which carries the client's id, and
    // are read with nextPush().
    auto request = [&](int id, int start) {
        Value data = Value::dictionary({{"request", Value::array({"", Value::array({"albums", start, 100, "tags:ls"})})},
                                        {"response", "/" + clientId + "/slim/request"}});
        Value message = Value::dictionary(
            {{"channel", "/slim/request"}, {"clientId", clientId}, {"id", id}, {"data", data}});
        command.send(post("/cometd", *JSONRepresentation(Value::array({message}))));
        return JSONValue(command.readResponse().body).objectAtIndex(0);
    };
    auto nextPush = [&] { return JSONValue(RawClient::chunkData(stream.readChunk())).objectAtIndex(0); };

    EXPECT_EQ(request(1, 0)["successful"], Value::boolean(true));
    Value first = nextPush();
    // The push carries the id as text, although it was sent as a number; the direct reply below
    // gives it back as a number.
    EXPECT_EQ(first["id"], Value("1"));
    EXPECT_EQ(first["data"]["count"], Value(150));
    EXPECT_EQ(first["data"]["albums_loop"].count(), 100u);

    Value failed = request(2, 100);
    EXPECT_EQ(failed["successful"], Value::boolean(false));
    EXPECT_EQ(failed["error"], Value("invalid request"));
    EXPECT_EQ(failed["id"], Value(2));
    // Nothing came for it: the next push is the next request's.
    request(3, 100);
    Value next = nextPush();
    EXPECT_EQ(next["id"], Value("3"));
    EXPECT_EQ(next["data"]["albums_loop"].count(), 50u);
    // Over Cometd the query is recorded with the session's client id, by which a test can tell it
    // from a JSON-RPC query.
    EXPECT_EQ(library().queries().back().clientId, clientId);
}

}  // namespace
}  // namespace hv
