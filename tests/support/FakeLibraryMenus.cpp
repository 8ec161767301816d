/*
 * Builds the menu answers of the fake server: the browse levels, the info levels of a track or an
 * album, and the favourites. answer() picks the builder by command. Browse levels run a plain
 * library query and reshape its rows, while info levels and favourites read index_ themselves,
 * make all their rows and then cut out the page. levelReply() joins the rows with the level's
 * default actions, kept under "base". Such an action names in "itemsParams" the row key that
 * completes it, so rows and defaults must agree on those key names.
 */
#include "tests/support/FakeLibraryMenus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "tests/support/FakeLibraryText.h"

namespace hv {

namespace {

// The keys run from 0 to 9, giving "set-preset-0" to "set-preset-9".
constexpr int PresetKeys = 10;

Value contextWindow() { return Value::dictionary({{"isContextMenu", 1}}); }

Value textWindow() { return Value::dictionary({{"windowStyle", "text_list"}}); }

// A copy of the dictionary with the entries added.
Value joined(const Value& dictionary, std::initializer_list<Value::Entry> entries) {
    // Works on a deep copy, so one params dictionary can serve several actions that differ in
    // "cmd".
    Value copy = dictionary.deepCopy();
    for (const Value::Entry& entry : entries) copy.setObject(entry.second, entry.first);
    return copy;
}

// The common shape of an action. Callers add "nextWindow", "window" or "itemsParams" afterwards; a
// key they do not add is absent.
Value playerAction(Value cmd, Value params) {
    return Value::dictionary({{"cmd", std::move(cmd)}, {"params", std::move(params)}, {"player", 0}});
}

// Without a next window the key is left out altogether.
Value playlistControl(const Value& params, const char* nextWindow = nullptr) {
    Value action = playerAction(Value::array({"playlistcontrol"}), params.deepCopy());
    if (nextWindow) action.setObject(nextWindow, "nextWindow");
    return action;
}

// An action the rows complete with their dictionary under `itemsParams`.
Value defaultAction(Value cmd, Value params, const char* itemsParams) {
    // For example, params {"menu": 1, "cmd": "insert"} with "commonParams" and a row whose
    // "commonParams" is {"album_id": "7"} together insert album 7.
    Value action = playerAction(std::move(cmd), std::move(params));
    action.setObject(itemsParams, "itemsParams");
    return action;
}

void addPresetActions(Value& actions) {
    // The actions are completed by a row's "presetParams", so a row without that key has nothing
    // to store under a preset key.
    for (int key = 0; key < PresetKeys; ++key) {
        Value cmd = Value::array({"jivefavorites", "set_preset", "key:" + std::to_string(key)});
        actions.setObject(Value::dictionary({{"cmd", cmd}, {"player", 0}, {"itemsParams", "presetParams"}}),
                          "set-preset-" + std::to_string(key));
    }
}

// Asks for the level again with the request's own params plus the row's "playControlParams", which
// hold the row's index. favorites() answers such a request; there the echoed "item_id" is what
// keeps the index within the right folder.
Value playControlAction(const FakeLibraryRequest& request, Value cmd) {
    Value action = defaultAction(std::move(cmd), request.echoedParams(), "playControlParams");
    action.setObject(contextWindow(), "window");
    return action;
}

// "count", "offset" and the rows of a level.
Value levelReply(const FakeLibraryRequest& request, const Value& count, const Value& rows, Value base) {
    // The count is that of the whole level, not of the page, so a client can tell that there is
    // more to fetch.
    Value reply = Value::dictionary({{"count", count.intValue()}, {"offset", int(request.start)}});
    reply.setObject(Value::dictionary({{"actions", std::move(base)}}), "base");
    // An empty page has no "item_loop" at all, for instance when the start lies past the last row.
    if (rows.count() > 0) reply.setObject(rows, "item_loop");
    return reply;
}

// The defaults of a level whose rows name one kind of library item (an
// album, an artist...) by their "commonParams".
Value itemLevelActions(const FakeLibraryRequest& request, const char* nextMode, const char* infoCommand) {
    // The part shared by all the actions below. It is copied for each of them, so the "cmd" of one
    // does not show up in another.
    Value menu = Value::dictionary({{"menu", 1}});
    Value actions = Value::dictionary();
    addPresetActions(actions);
    actions.setObject(
        defaultAction(Value::array({"playlistcontrol"}), joined(menu, {{"cmd", "insert"}}), "commonParams"),
        "add-hold");
    Value play = defaultAction(Value::array({"playlistcontrol"}), joined(menu, {{"cmd", "load"}}), "commonParams");
    play.setObject("nowPlaying", "nextWindow");
    actions.setObject(play, "play");
    Value more = defaultAction(Value::array({infoCommand, "items"}), menu.deepCopy(), "commonParams");
    more.setObject(contextWindow(), "window");
    actions.setObject(more, "more");
    actions.setObject(defaultAction(Value::array({"playlistcontrol"}), joined(menu, {{"cmd", "add"}}), "commonParams"),
                      "add");
    actions.setObject(playControlAction(request, Value::array({"browselibrary", "items"})), "playControl");
    // Opens the level below: with nextMode "tracks" and a row's album id, the tracks of that
    // album.
    actions.setObject(
        defaultAction(Value::array({"browselibrary", "items"}), joined(menu, {{"mode", nextMode}}), "commonParams"),
        "go");
    return actions;
}

// The type is "audio" for a single track and "playlist" for an item that stands for several, such
// as an album or a genre.
Value presetParams(const Value& title, const std::string& url, const char* type) {
    return Value::dictionary({{"favorites_title", title}, {"favorites_url", url}, {"favorites_type", type}});
}

// A row of a level of library items: an album, an artist, a genre.
Value itemRow(const std::string& text, const Value& textKey, const char* idKey, int id, const std::string& favorite) {
    // The favourite's title is the first line of the text: "Low Square\nAnna" gives "Low Square".
    // Without a line break find() returns npos and substr() keeps the whole text. The id goes out
    // as text.
    Value row =
        Value::dictionary({{"text", text},
                           {"commonParams", Value::dictionary({{idKey, std::to_string(id)}})},
                           {"presetParams", presetParams(text.substr(0, text.find('\n')), favorite, "playlist")},
                           {"type", "playlist"}});
    // A nil text key, as an album has under the sort "new", leaves the key out of the row.
    if (textKey) row.setObject(textKey, "textkey");
    return row;
}

// For rows that only show something; the "none" action stops the level's defaults from applying to
// them.
Value textRow(const std::string& text) {
    return Value::dictionary({{"action", "none"}, {"style", "itemNoAction"}, {"text", text}, {"type", "text"}});
}

// The action of a queue row: what it sends for the verb ("add", "insert"
// or "load") and the window that follows.
using QueueAction = std::function<Value(const std::string& verb, const char* nextWindow)>;

// "playlistcontrol" for the library item the params name.
QueueAction playlistControlOf(const Value& params) {
    // The params are captured by value, as the returned function is used after this call has
    // ended. joined() copies them again at each use, so no verb is left behind for the next one.
    return [params](const std::string& verb, const char* nextWindow) {
        return playlistControl(joined(params, {{"cmd", verb}}), nextWindow);
    };
}

// "favorites playlist add|insert|play" for the favourite of that id.
QueueAction favoritePlaylistOf(const std::string& id) {
    return [id](const std::string& verb, const char* nextWindow) {
        // The callers speak in the verbs of "playlistcontrol"; here "load" becomes "play", and
        // "add" and "insert" pass unchanged.
        Value cmd = Value::array({"favorites", "playlist", verb == "load" ? "play" : verb});
        Value action = playerAction(cmd, Value::dictionary({{"item_id", id}}));
        if (nextWindow) action.setObject(nextWindow, "nextWindow");
        return action;
    };
}

// "Add to End", "Play Next" and "Play" for one item. A track's rows go back
// to the parent level after adding; an album's "play" shows what plays.
void addQueueRows(Value& rows, const QueueAction& action, bool track) {
    struct Queueing {
        const char* cmd;
        const char* style;
        const char* text;
    };
    // In both rows "go", "add" and "play" send the row's own command, so pressing play on "Play
    // Next" still inserts. They differ in the window that follows: for an album, "add" names none
    // and "play" names "nowPlaying", while for a track all three name "parent".
    for (const Queueing& queueing :
         {Queueing{"add", "item_add", "Add to End"}, Queueing{"insert", "item_insert", "Play Next"}}) {
        Value actions = Value::dictionary({{"go", action(queueing.cmd, "parent")},
                                           {"add", action(queueing.cmd, track ? "parent" : nullptr)},
                                           {"play", action(queueing.cmd, track ? "parent" : "nowPlaying")}});
        rows.addObject(Value::dictionary({{"actions", actions},
                                          {"style", queueing.style},
                                          {"addAction", "go"},
                                          {"text", queueing.text},
                                          {"type", "text"}}));
    }
    // This row has no "add" action; its "addAction" points to "go", so adding from it loads the
    // item as well.
    Value actions = Value::dictionary({{"go", action("load", "nowPlaying")}, {"play", action("load", "nowPlaying")}});
    rows.addObject(Value::dictionary(
        {{"actions", actions}, {"style", "itemplay"}, {"addAction", "go"}, {"text", "Play"}, {"type", "text"}}));
}

// The url is the track's own for a track, and a "db:album.title=" query for an album.
Value saveToFavoritesRow(const std::string& title, const std::string& url) {
    Value params = Value::dictionary({{"isContextMenu", 1}, {"url", url}, {"title", title}});
    Value go = playerAction(Value::array({"jivefavorites", "add"}), params);
    return Value::dictionary({{"actions", Value::dictionary({{"go", go}})},
                              {"style", "item_fav"},
                              {"addAction", "go"},
                              {"text", "Save to Favorites"},
                              {"type", "text"}});
}

// What an info level's row of a related library item names.
struct Related {
    const char* label;  // "Album Artist"
    const char* idKey;  // "artist_id"
    // For a "Year" row this is the year itself, as years have no ids.
    int id;
    Value name;            // its favourite's title: the name (a year as a number)
    const char* nextMode;  // the browse mode of its "go"
    const char* infoCommand;
    bool libraryView;  // the params carry the (empty) "library_id"
};

Value relatedRow(const Related& related) {
    // The params all five actions start from. "library_id" has to be set before the copies below
    // are taken, or some of the actions would lack it.
    Value params = Value::dictionary({{related.idKey, related.id}, {"menu", 1}});
    if (related.libraryView) params.setObject("", "library_id");
    Value play = playlistControl(joined(params, {{"cmd", "load"}}), "nowPlaying");
    Value more = playerAction(Value::array({related.infoCommand, "items"}), params.deepCopy());
    more.setObject(contextWindow(), "window");
    Value actions = Value::dictionary(
        {{"play", play},
         {"add", playlistControl(joined(params, {{"cmd", "add"}}))},
         {"add-hold", playlistControl(joined(params, {{"cmd", "insert"}}))},
         {"go", playerAction(Value::array({"browselibrary", "items"}), joined(params, {{"mode", related.nextMode}}))},
         {"more", more}});
    // The label and name are joined as text, such as "Year: 1975", while the preset keeps the name
    // in its own type.
    return Value::dictionary({{"text", std::string(related.label) + ": " + related.name.stringValue()},
                              {"actions", actions},
                              {"presetParams", presetParams(related.name, "blabla", "playlist")},
                              {"type", "playlist"}});
}

// The defaults of an info level: its own commands over the level's params.
Value infoActions(const FakeLibraryRequest& request, const char* infoCommand, const Value& params) {
    Value actions = Value::dictionary();
    addPresetActions(actions);
    // Made by hand and not with defaultAction(), because this "go" carries no "player".
    Value go = Value::dictionary(
        {{"cmd", Value::array({infoCommand, "items"})}, {"params", params.deepCopy()}, {"itemsParams", "params"}});
    actions.setObject(go, "go");
    Value more = defaultAction(Value::array({infoCommand, "items"}), params.deepCopy(), "params");
    more.setObject(contextWindow(), "window");
    actions.setObject(more, "more");
    // Adding, inserting and playing go through the info command's own "playlist" form, not through
    // "playlistcontrol". The row's "params" tell which row is meant.
    actions.setObject(defaultAction(Value::array({infoCommand, "playlist", "add"}), params.deepCopy(), "params"),
                      "add");
    actions.setObject(defaultAction(Value::array({infoCommand, "playlist", "insert"}), params.deepCopy(), "params"),
                      "add-hold");
    Value play = defaultAction(Value::array({infoCommand, "playlist", "play"}), params.deepCopy(), "params");
    play.setObject("nowPlaying", "nextWindow");
    actions.setObject(play, "play");
    actions.setObject(playControlAction(request, Value::array({infoCommand, "items"})), "playControl");
    return actions;
}

// The rows of the page the request asks for.
Value pageOf(const FakeLibraryRequest& request, const Value& rows) {
    Value page = Value::array();
    // Without a size the page runs to the end. With 11 rows, start 10 and size 5 the end is
    // min(11, 15) = 11, so the page is row 10 alone. A start past the end makes the loop below do
    // nothing.
    size_t last = request.size ? std::min(rows.count(), request.start + *request.size) : rows.count();
    for (size_t i = request.start; i < last; ++i) page.addObject(rows.objectAtIndex(i));
    return page;
}

// The rows of an info level, paged.
Value infoLevel(const FakeLibraryRequest& request, const Value& rows, Value base, const std::string& title) {
    // The count is taken from all the rows and the loop from the page, so the caller must pass the
    // complete level.
    Value reply = levelReply(request, int(rows.count()), pageOf(request, rows), std::move(base));
    reply.setObject(title, "title");
    reply.setObject(textWindow(), "window");
    return reply;
}

std::string clockTime(double seconds) {
    // Fractions of a second are dropped. 245.9 gives "4:05"; 3725 has an hour in it and gives
    // "1:02:05", with the minutes padded as well.
    int whole = int(seconds);
    char text[32];
    if (whole >= 3600) {
        snprintf(text, sizeof text, "%d:%02d:%02d", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    }
    return text;
}

// A text that is not a number gives 0, which normally no item has, so the callers then answer as
// for an unknown id.
int idParam(const FakeLibraryRequest& request, const char* name) { return std::atoi(request.param(name).c_str()); }

// The row of "More Info" is the eleventh of a track's level; the server
// names it by its session and the row.
std::string moreInfoId(const FakeTrack& track, size_t row) {
    // The product wraps at 32 bits and always fits eight hex digits. It depends on the track
    // alone, so asking twice gives the same id: track 1 with row 10 is "85ebca77.10".
    char session[16];
    snprintf(session, sizeof session, "%08x", unsigned(uint32_t(track.id) * 2246822519u));
    return std::string(session) + "." + std::to_string(row);
}

}  // namespace

// Must name the same commands as answer(): one missing here is not claimed, and one missing there
// is answered with an empty dictionary.
bool FakeLibraryMenus::makes(const std::string& command) {
    return command == "browselibrary items" || command == "trackinfo items" || command == "albuminfo items" ||
           command == "contextmenu" || command == "favorites items";
}

Value FakeLibraryMenus::answer(const FakeLibraryRequest& request) const {
    if (request.command == "browselibrary items") return browse(request);
    if (request.command == "trackinfo items") return trackInfo(request);
    if (request.command == "albuminfo items") return albumInfo(request);
    if (request.command == "contextmenu") return contextMenu(request);
    if (request.command == "favorites items") return favorites(request);
    return Value::dictionary();
}

Value FakeLibraryMenus::browse(const FakeLibraryRequest& request) const {
    std::string mode = request.param("mode");
    // Both modes share one builder, which leaves out the sort for "randomalbums".
    if (mode == "albums" || mode == "randomalbums") return albums(request);
    if (mode == "tracks") return tracks(request);
    // The values are, in order: the query, the key of the name in its rows, the id key, the start
    // of the favourite's url, the mode of the level below and the info command. An artist leads to
    // albums, a genre to artists.
    if (mode == "artists")
        return namedLevel(request, {"artists", "artist", "artist_id", "db:contributor.name=", "albums", "artistinfo"});
    if (mode == "genres")
        return namedLevel(request, {"genres", "genre", "genre_id", "db:genre.name=", "artists", "genreinfo"});
    return Value::dictionary();
}

Value FakeLibraryMenus::query(const FakeLibraryRequest& request, const std::string& command,
                              std::map<std::string, std::string> params) const {
    // A fresh request with the caller's page but only the params given. Nothing else of the menu
    // request reaches the query, so a builder has to copy over each filter it wants to honour.
    FakeLibraryRequest query;
    query.command = command;
    query.start = request.start;
    query.size = request.size;
    query.params = std::move(params);
    return FakeLibraryQueries(index_).answer(query);
}

Value FakeLibraryMenus::albums(const FakeLibraryRequest& request) const {
    std::map<std::string, std::string> params = {{"tags", "lajs"}};
    // Only filters with a value are passed on, so an empty one does not narrow the query.
    for (const char* filter : {"artist_id", "genre_id", "year", "compilation"})
        if (!request.param(filter).empty()) params[filter] = request.param(filter);
    if (request.param("mode") == "albums") params["sort"] = request.param("sort");
    Value found = query(request, "albums", params);
    Value rows = Value::array();
    for (const Value& album : found["albums_loop"].items()) {
        std::string title = album["album"].stringValue();
        // The text has two lines, title and artist. itemRow() cuts the second off for the preset,
        // and the favourite's url is made from the bare title.
        Value row = itemRow(title + "\n" + album["artist"].stringValue(), album["textkey"], "album_id",
                            album["id"].intValue(), "db:album.title=" + FakeLibraryText::percentEscaped(title));
        // An album without a cover gets no "icon-id".
        if (album["artwork_track_id"]) row.setObject(album["artwork_track_id"], "icon-id");
        rows.addObject(row);
    }
    // The count comes from the query, since the rows here are just the requested page.
    Value reply = levelReply(request, found["count"], rows, itemLevelActions(request, "tracks", "albuminfo"));
    reply.setObject(Value::dictionary({{"windowStyle", "icon_list"}}), "window");
    return reply;
}

Value FakeLibraryMenus::tracks(const FakeLibraryRequest& request) const {
    // The sort is fixed, because the "play" action below loads the tracks in this same order and
    // starts at a row's index.
    std::map<std::string, std::string> params = {{"tags", "u"}, {"sort", "albumtrack"}};
    Value filters = Value::dictionary();
    // The filters are gathered twice: for the query, and for the actions, which must reach the
    // same set of tracks as the level shows.
    for (const char* filter : FakeLibraryRequest::TrackFilters) {
        if (request.param(filter).empty()) continue;
        params[filter] = request.param(filter);
        filters.setObject(request.param(filter), filter);
    }
    Value found = query(request, "titles", params);
    Value rows = Value::array();
    // Counts from the start of the level, not of the page: with start 50 the first row has
    // "play_index" 50. Counting from 0 would make a later page play the wrong track.
    int index = int(request.start);
    for (const Value& track : found["titles_loop"].items()) {
        std::string title = track["title"].stringValue();
        // "addallParams" is empty because "add" takes the whole level, whichever row it is used
        // on; "playallParams" only says where to begin. The track's own id is in "commonParams",
        // for "more" and "add-hold".
        rows.addObject(Value::dictionary(
            {{"presetParams", presetParams(title, track["url"].stringValue(), "audio")},
             {"addallParams", Value::dictionary()},
             {"playallParams", Value::dictionary({{"play_index", index}})},
             {"goAction", "playControl"},
             {"type", "audio"},
             {"playControlParams", Value::dictionary({{"xmlbrowserPlayControl", std::to_string(index)}})},
             {"commonParams", Value::dictionary({{"track_id", track["id"].intValue()}})},
             {"text", title}}));
        ++index;
    }
    Value actions = Value::dictionary();
    addPresetActions(actions);
    actions.setObject(playControlAction(request, Value::array({"browselibrary", "items"})), "playControl");
    actions.setObject(playControlAction(request, Value::array({"browselibrary", "items"})), "go");
    // The params that name the whole level: its filters and its sort. "add" and "play" both build
    // on them.
    Value all = joined(filters, {{"menu", 1}, {"sort", "albumtrack"}});
    actions.setObject(defaultAction(Value::array({"playlistcontrol"}), joined(all, {{"cmd", "add"}}), "addallParams"),
                      "add");
    Value play = defaultAction(Value::array({"playlistcontrol"}), joined(all, {{"cmd", "load"}}), "playallParams");
    play.setObject("nowPlaying", "nextWindow");
    actions.setObject(play, "play");
    Value more = defaultAction(Value::array({"trackinfo", "items"}), joined(filters, {{"menu", 1}}), "commonParams");
    more.setObject(contextWindow(), "window");
    actions.setObject(more, "more");
    // No filters here: holding add inserts the single track of the row, not the level.
    actions.setObject(defaultAction(Value::array({"playlistcontrol"}),
                                    Value::dictionary({{"menu", 1}, {"cmd", "insert"}}), "commonParams"),
                      "add-hold");
    Value reply = levelReply(request, found["count"], rows, actions);
    reply.setObject(textWindow(), "window");
    return reply;
}

// The genres query ignores "genre_id"; the artists query keeps to it.
Value FakeLibraryMenus::namedLevel(const FakeLibraryRequest& request, const NamedLevel& kind) const {
    std::map<std::string, std::string> params = {{"tags", "s"}};
    if (!request.param("genre_id").empty()) params["genre_id"] = request.param("genre_id");
    Value found = query(request, kind.query, params);
    Value rows = Value::array();
    // The name of the row list depends on the query, so it is asked of FakeLibraryQueries.
    for (const Value& item : found[FakeLibraryQueries::loopKey(kind.query)].items()) {
        std::string name = item[kind.nameKey].stringValue();
        rows.addObject(itemRow(name, item["textkey"], kind.idKey, item["id"].intValue(),
                               kind.favoritePrefix + FakeLibraryText::percentEscaped(name)));
    }
    Value reply = levelReply(request, found["count"], rows, itemLevelActions(request, kind.nextMode, kind.infoCommand));
    reply.setObject(textWindow(), "window");
    return reply;
}

Value FakeLibraryMenus::trackInfo(const FakeLibraryRequest& request) const {
    // An unknown or missing id is answered with an empty dictionary, without count or rows.
    const FakeTrack* track = index_.track(idParam(request, "track_id"));
    if (!track) return Value::dictionary();
    // Only the "More Info" row sends an "item_id" to this level, so its presence is enough to tell
    // the request; its text is not compared.
    if (!request.param("item_id").empty()) return moreInfo(request, *track);
    const FakeAlbum& album = index_.albumOf(*track);
    std::string artist = index_.artistName(album.artistId);
    std::string trackId = std::to_string(track->id);
    Value ownParams = Value::dictionary({{"track_id", trackId}, {"menu", "trackinfo"}});

    Value rows = Value::array();
    // The order of the rows matters: the three queue rows come first, and the place of "More Info"
    // at the end follows from how many rows precede it.
    addQueueRows(rows, playlistControlOf(Value::dictionary({{"track_id", track->id}})), true);
    rows.addObject(saveToFavoritesRow(track->title, track->url));
    rows.addObject(relatedRow({"Album Artist", "artist_id", album.artistId, artist, "albums", "artistinfo", true}));
    // The same artist as above, since a track here has no artist other than its album's.
    rows.addObject(relatedRow({"Track Artist", "artist_id", album.artistId, artist, "albums", "artistinfo", true}));
    rows.addObject(relatedRow({"Album", "album_id", album.id, album.title, "tracks", "albuminfo", true}));
    rows.addObject(relatedRow(
        {"Genre", "genre_id", album.genreId, index_.genreName(album.genreId), "artists", "genreinfo", true}));
    rows.addObject(relatedRow({"Year", "year", album.year, album.year, "albums", "yearinfo", true}));
    // Two actions for one row: "do" names the artwork by the track's id, and "go" asks for this
    // track's level again.
    Value showArtwork = Value::dictionary(
        {{"do", Value::dictionary({{"cmd", Value::array({"artwork", track->id})}})},
         {"go", Value::dictionary({{"cmd", Value::array({"trackinfo", "items"})}, {"params", ownParams.deepCopy()}})}});
    rows.addObject(Value::dictionary({{"actions", showArtwork},
                                      {"addAction", "go"},
                                      {"showBigArtwork", 1},
                                      {"text", "Show Artwork"},
                                      {"type", "text"}}));
    // The count is read before the row is added, so it is the row's own index: 3 queue rows, 1
    // favourite, 5 related items and 1 artwork row make 10. A row put in between would make the id
    // name the wrong place.
    Value moreInfoParams = joined(ownParams, {{"isContextMenu", 1}, {"item_id", moreInfoId(*track, rows.count())}});
    Value moreInfoGo = Value::dictionary({{"cmd", Value::array({"trackinfo", "items"})}, {"params", moreInfoParams}});
    rows.addObject(Value::dictionary(
        {{"actions", Value::dictionary({{"go", moreInfoGo}})}, {"addAction", "go"}, {"text", "More Info"}}));

    return infoLevel(request, rows, infoActions(request, "trackinfo", ownParams), track->title);
}

Value FakeLibraryMenus::moreInfo(const FakeLibraryRequest& request, const FakeTrack& track) const {
    Value rows = Value::array({textRow("Track Number: " + std::to_string(track.tracknum)),
                               textRow("Duration: " + clockTime(track.duration)), textRow("File Format: " + track.type),
                               textRow("Location: " + track.url)});
    // The same params as in trackInfo(), without an "item_id", so the default actions refer to the
    // track and not to this sublevel.
    Value ownParams = Value::dictionary({{"track_id", std::to_string(track.id)}, {"menu", "trackinfo"}});
    return infoLevel(request, rows, infoActions(request, "trackinfo", ownParams), "More Info");
}

Value FakeLibraryMenus::albumInfo(const FakeLibraryRequest& request) const {
    const FakeAlbum* album = index_.album(idParam(request, "album_id"));
    if (!album) return Value::dictionary();
    std::string artist = index_.artistName(album->artistId);
    // An album holds no duration, so it is summed over the tracks that name the album; with none
    // it shows as "0:00".
    double duration = 0;
    for (const FakeTrack& track : index_.content().tracks)
        if (track.albumId == album->id) duration += track.duration;

    Value rows = Value::array();
    // Passing false gives the album's windows: "add" names none and "play" shows what is playing.
    addQueueRows(rows, playlistControlOf(Value::dictionary({{"menu", 1}, {"album_id", album->id}})), false);
    rows.addObject(saveToFavoritesRow(album->title, "db:album.title=" + FakeLibraryText::percentEscaped(album->title)));
    rows.addObject(relatedRow({"Album Artist", "artist_id", album->artistId, artist, "albums", "artistinfo", true}));
    rows.addObject(relatedRow({"Track Artist", "artist_id", album->artistId, artist, "albums", "artistinfo", true}));
    // Unlike in a track's level, the year's params have no "library_id" here.
    rows.addObject(relatedRow({"Year", "year", album->year, album->year, "albums", "yearinfo", false}));
    rows.addObject(textRow("Duration: " + clockTime(duration)));
    Value ownParams = Value::dictionary({{"menu", "albuminfo"}});
    return infoLevel(request, rows, infoActions(request, "albuminfo", ownParams), album->title);
}

// A context menu is the info level of the kind "menu" names, for the id
// the params give; the server asks that level's own question again.
Value FakeLibraryMenus::contextMenu(const FakeLibraryRequest& request) const {
    std::string kind = request.param("menu");
    // The request is handed on unchanged, so the level reads the id from "track_id" or "album_id"
    // itself.
    if (kind == "track") return trackInfo(request);
    if (kind == "album") return albumInfo(request);
    return Value::dictionary();
}

Value FakeLibraryMenus::addFavoriteQuestion(const std::string& title, const std::string& url) {
    // The next window stands on the rows and not in the actions: cancelling goes back one level,
    // adding goes back two, past the menu that led here. The fixed count of 2 must match the rows.
    Value cancel = Value::dictionary({{"cmd", Value::array({"jiveblankcommand"})}, {"player", 0}});
    Value add = playerAction(Value::array({"favorites", "add"}), Value::dictionary({{"title", title}, {"url", url}}));
    Value rows = Value::array(
        {Value::dictionary(
             {{"text", "Cancel"}, {"actions", Value::dictionary({{"go", cancel}})}, {"nextWindow", "parent"}}),
         Value::dictionary({{"text", "Add " + title},
                            {"actions", Value::dictionary({{"go", add}})},
                            {"nextWindow", "grandparent"}})});
    return Value::dictionary({{"count", 2}, {"offset", 0}, {"item_loop", rows}});
}

// The favourites of the top level, or of the folder "item_id" names. A
// folder opens its level; a track's go asks for its "xmlbrowserPlayControl"
// level, the menu of what to do with it.
Value FakeLibraryMenus::favorites(const FakeLibraryRequest& request) const {
    // Lasts beyond the call, so the level pointer can always point to a list.
    static const std::vector<FakeFavorite> none;
    const std::vector<FakeFavorite>* level = &index_.content().favorites;
    if (std::string id = request.param("item_id"); !id.empty()) {
        const FakeFavorite* folder = index_.favorite(id);
        // An unknown id, or one of a favourite that is no folder, gives the empty level and so the
        // "Empty" row.
        level = folder && folder->folder ? &folder->items : &none;
    }
    // Comes after the folder is chosen, because the index counts within that level. An index past
    // the end gives an empty dictionary; a negative one does too, as it turns into a huge size_t.
    if (std::string control = request.param("xmlbrowserPlayControl"); !control.empty()) {
        size_t at = size_t(std::atoi(control.c_str()));
        return at < level->size() ? favoritePlayControl(request, (*level)[at]) : Value::dictionary();
    }
    Value rows = Value::array();
    // The index is the place in the whole level, and the page is cut only later, so it is right
    // for any start.
    for (size_t at = 0; at < level->size(); ++at) rows.addObject(favoriteRow((*level)[at], at));
    // As the server's browsing does, an empty level shows one row that says so.
    if (rows.count() == 0)
        rows.addObject(Value::dictionary({{"text", "Empty"}, {"style", "itemNoAction"}, {"action", "none"}}));
    // Completed by a row's "params": a folder's {"item_id": "2"} makes this ask for the level of
    // "2".
    Value go =
        defaultAction(Value::array({"favorites", "items"}), Value::dictionary({{"menu", "favorites"}}), "params");
    Value base = Value::dictionary({{"go", go}});
    // Pairs the action's name with the verb it sends; they differ only for "add-hold", which
    // inserts.
    for (const auto& [action, verb] : {std::pair{"play", "play"}, std::pair{"add", "add"}, std::pair{"add-hold", "insert"}})
        base.setObject(defaultAction(Value::array({"favorites", "playlist", verb}), Value::dictionary(), "params"),
                       action);
    // Has to follow the loop, which puts "play" into the dictionary.
    base["play"].setObject("nowPlaying", "nextWindow");
    base.setObject(playControlAction(request, Value::array({"favorites", "items"})), "playControl");
    Value reply = levelReply(request, int(rows.count()), pageOf(request, rows), base);
    reply.setObject("Favorites", "title");
    return reply;
}

// A track is shaped as the server's browsing shapes one: a "type" "audio"
// whose go is its play control, and no "isaudio" or "hasitems".
Value FakeLibraryMenus::favoriteRow(const FakeFavorite& favorite, size_t at) const {
    // "params" completes the level's "go" and its playlist actions, so every favourite needs it,
    // folder or not.
    Value row = Value::dictionary(
        {{"id", favorite.id}, {"text", favorite.title}, {"params", Value::dictionary({{"item_id", favorite.id}})}});
    // A folder gets no "goAction", so the level's default "go" opens it.
    if (favorite.folder) {
        row.addEntriesFromDictionary(Value::dictionary({{"isaudio", 0}, {"hasitems", 1}}));
        return row;
    }
    // "goAction" sends the press to "playControl" in place of "go", with this row's index, which
    // favorites() turns into the menu for the favourite.
    row.addEntriesFromDictionary(Value::dictionary(
        {{"type", "audio"},
         {"goAction", "playControl"},
         {"playControlParams", Value::dictionary({{"xmlbrowserPlayControl", std::to_string(at)}})}}));
    // A stream the library does not hold has no track and so no icon; a track whose album has no
    // cover has none either.
    const FakeTrack* track = index_.track(favorite.trackId);
    std::string cover = track ? index_.albumOf(*track).artworkTrackId : "";
    if (!cover.empty()) row.setObject(cover, "icon-id");
    return row;
}

Value FakeLibraryMenus::favoritePlayControl(const FakeLibraryRequest& request, const FakeFavorite& favorite) const {
    Value rows = Value::array();
    // The actions name the favourite's id and not a library track, so they also suit a favourite
    // without one.
    addQueueRows(rows, favoritePlaylistOf(favorite.id), true);
    // The default actions are empty, as the three rows bring their own.
    return infoLevel(request, rows, Value::dictionary(), favorite.title);
}

}  // namespace hv
