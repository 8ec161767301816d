/*
 * Answers library commands from an in-memory test index, in the shapes of a media server's
 * replies. FakeLibraryRequest::read splits a command's words into its name, page start, page size
 * and tagged parameters, and FakeLibraryQueries::answer picks a method by that name. The list
 * methods filter and order pointers into the index, and page() cuts the requested rows and adds
 * the total. Library menus, the global search and plug-in trees are made by their own classes,
 * built anew for each request. The queries keep no state between requests besides the index they
 * read. An empty Value stands for a refused command, which differs from a reply with a count of 0.
 */
#include "tests/support/FakeLibraryQueries.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "tests/support/FakeGlobalSearch.h"
#include "tests/support/FakeLibraryMenus.h"
#include "tests/support/FakeLibraryText.h"
#include "tests/support/FakePluginTree.h"

namespace hv {

namespace {

// The leading words that identify a command, and the key its rows go under in the reply. read()
// compares the words as a prefix of the command, while loopKey() needs them all, joined by spaces.
struct QueryName {
    std::vector<std::string> words;
    const char* loopKey;
};

// "playlists tracks" before "playlists": the longer prefix wins.
const std::vector<QueryName>& queryNames() {
    // Both lookups take the first entry that fits, so a new command that begins with another one's
    // words must stand before it. "search" has an empty key because it names one loop per category
    // itself.
    static const std::vector<QueryName> names = {
        {{"playlists", "tracks"}, "playlisttracks_loop"},
        {{"albums"}, "albums_loop"},
        {{"artists"}, "artists_loop"},
        {{"genres"}, "genres_loop"},
        {{"playlists"}, "playlists_loop"},
        {{"titles"}, "titles_loop"},
        {{"musicfolder"}, "folder_loop"},
        // The server names a loop after its command plus "s", even when that ends in one.
        {{"radios"}, "radioss_loop"},
        {{"music_services"}, "music_servicess_loop"},
        {{"search"}, ""},
        {{"songinfo"}, "songinfo_loop"},
        {{"browselibrary", "items"}, "item_loop"},
        {{"trackinfo", "items"}, "item_loop"},
        {{"albuminfo", "items"}, "item_loop"},
        {{"contextmenu"}, "item_loop"},
        {{"favorites", "items"}, "item_loop"},
        {{"globalsearch", "items"}, "item_loop"},
    };
    return names;
}

// The leading space makes sure a plug-in name stands before the word: "picks items" ends with it,
// a lone "items" does not. read() drops the space again to compare a single word.
constexpr std::string_view kPluginLevel = " items";

bool isPluginLevel(const std::string& command) { return command.ends_with(kPluginLevel); }

// The plug-in whose level the command asks for ("picks items": "picks").
std::string pluginOf(const std::string& command) { return command.substr(0, command.size() - kPluginLevel.size()); }

// Accepts digits only, so an empty word, a sign or a tagged word such as "tags:al" gives no number
// rather than 0. A number too large for strtoull becomes its maximum, which page() can cope with.
std::optional<size_t> countWord(const std::string& word) {
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return size_t(std::strtoull(word.c_str(), nullptr, 10));
}

// The two words after the command's name are taken by position, whatever they hold: "albums 0 50
// tags:l" gives start 0, size 50 and the parameter tags = "l". In "albums tags:l" the tagged word
// stands in the place of the start, so the start is 0 and no parameter is read.
FakeLibraryRequest readWords(const FakeCommand& command, const std::vector<std::string>& words) {
    FakeLibraryRequest request;
    for (const std::string& word : words) request.command += (request.command.empty() ? "" : " ") + word;
    size_t at = words.size();
    request.start = countWord(command.word(at)).value_or(0);
    // Without a readable size the request has no limit, and page() then runs to the end of the
    // list.
    request.size = countWord(command.word(at + 1));
    request.params = FakeLibraryRequest::taggedWords(command, at + 2);
    return request;
}

// An absent parameter and an empty one both mean "no number", so a filter on it lets everything
// pass. Text that is not a number becomes 0 through atoi and does filter, for the value 0.
std::optional<int> numberParam(const FakeLibraryRequest& request, const std::string& name) {
    std::string text = request.param(name);
    if (text.empty()) return std::nullopt;
    return std::atoi(text.c_str());
}

bool matchesNumber(const std::optional<int>& wanted, int value) { return !wanted || *wanted == value; }

// The album words of a request, for albums and for the tracks of albums.
class AlbumFilter {
public:
    // The parameters are converted once here, so that keeps() only compares integers for each
    // album.
    explicit AlbumFilter(const FakeLibraryRequest& request)
        : artist_(numberParam(request, "artist_id")),
          genre_(numberParam(request, "genre_id")),
          year_(numberParam(request, "year")),
          compilation_(numberParam(request, "compilation")) {}

    // All the given conditions must hold together. "compilation:0" keeps only albums that are not
    // compilations, while leaving the word out keeps both kinds.
    bool keeps(const FakeAlbum& album) const {
        return matchesNumber(artist_, album.artistId) && matchesNumber(genre_, album.genreId) &&
               matchesNumber(year_, album.year) && matchesNumber(compilation_, album.compilation ? 1 : 0);
    }

private:
    std::optional<int> artist_, genre_, year_, compilation_;
};

bool matchesTerm(const std::string& term, const std::string& name) {
    return term.empty() || FakeLibraryText::matches(name, term);
}

// Keeps the order of the given list, so the index's sorting survives the filter. The result holds
// the same pointers and no copies, so the items must outlive it.
template <class Item, class Keep>
std::vector<const Item*> filtered(const std::vector<const Item*>& items, Keep keep) {
    std::vector<const Item*> kept;
    for (const Item* item : items)
        if (keep(*item)) kept.push_back(item);
    return kept;
}

// "<count key>" and "<loop key>" with the rows of the page, made by row(item).
template <class Item, class Row>
Value page(const FakeLibraryRequest& request, const std::vector<Item>& items, const std::string& loopKey, Row row,
           const std::string& countKey = "count") {
    // The count is that of the whole filtered list, not of the page, so that a client knows how
    // much is left to fetch.
    Value result = Value::dictionary({{countKey, int(items.size())}});
    // A start past the end is pulled back to it, which gives an empty page and keeps the
    // subtraction below from wrapping around.
    size_t first = std::min(request.start, items.size());
    // The size is compared with what remains instead of adding it to the start first, since that
    // sum could overflow for a huge size. With 10 items, start 8 and size 5, two remain, so the
    // page ends at 10; with size 1 it ends at 9.
    size_t last = request.size && *request.size < items.size() - first ? first + *request.size : items.size();
    Value loop = Value::array();
    for (size_t i = first; i < last; ++i) loop.addObject(row(items[i]));
    // An empty page leaves the loop key out altogether, so the reply then holds only the count.
    if (loop.count() > 0) result.setObject(loop, loopKey);
    return result;
}

Value menuRow(const FakeMenuItem* item) {
    return Value::dictionary(
        {{"cmd", item->cmd}, {"name", item->name}, {"type", item->type}, {"icon", item->icon}, {"weight", item->weight}});
}

// Orders by weight first and by the name's sort key among equal weights; full ties keep the order
// of the list. The pointers refer into `items`, which must stay alive and unchanged while they are
// used.
std::vector<const FakeMenuItem*> menuOrder(const std::vector<FakeMenuItem>& items) {
    std::vector<const FakeMenuItem*> order;
    for (const FakeMenuItem& item : items) order.push_back(&item);
    std::stable_sort(order.begin(), order.end(), [](const FakeMenuItem* a, const FakeMenuItem* b) {
        return std::make_tuple(a->weight, FakeLibraryText::sortKey(a->name)) <
               std::make_tuple(b->weight, FakeLibraryText::sortKey(b->name));
    });
    return order;
}

// A row of a named item: id, name under `nameKey`, and "textkey" for tag "s".
Value namedRow(int id, const std::string& nameKey, const std::string& name, const std::string& tags) {
    Value row = Value::dictionary({{"id", id}, {nameKey, name}});
    if (tags.find('s') != std::string::npos) row.setObject(FakeLibraryText::textKey(name), "textkey");
    return row;
}

}  // namespace

// A missing parameter reads as an empty string, so callers cannot tell it from one sent without a
// value.
std::string FakeLibraryRequest::param(const std::string& name) const {
    auto found = params.find(name);
    return found == params.end() ? std::string() : found->second;
}

// Gives the page words back as text although they were parsed into numbers; a request without a
// size echoes an empty "_quantity".
Value FakeLibraryRequest::echoedParams() const {
    Value echoed = Value::dictionary(
        {{"_index", std::to_string(start)}, {"_quantity", size ? std::to_string(*size) : std::string()}});
    for (const auto& [name, value] : params) echoed.setObject(value, name);
    return echoed;
}

// Splits at the first colon only, so a value may hold more of them: "title:A: B" gives "title" and
// "A: B". Words without a colon are skipped, and of a repeated name the first value stays, because
// emplace does not overwrite.
std::map<std::string, std::string> FakeLibraryRequest::taggedWords(const FakeCommand& command, size_t from) {
    std::map<std::string, std::string> params;
    for (size_t i = from; i < command.words.count(); ++i) {
        std::string word = command.word(i);
        size_t colon = word.find(':');
        if (colon != std::string::npos) params.emplace(word.substr(0, colon), word.substr(colon + 1));
    }
    return params;
}

std::optional<FakeLibraryRequest> FakeLibraryRequest::read(const FakeCommand& command) {
    for (const QueryName& name : queryNames())
        if (command.startsWith(name.words)) return readWords(command, name.words);
    // Reached only when no listed command fits: any other first word followed by "items" is read
    // as a plug-in's level. Whether that plug-in exists is decided later, by serves() and
    // pluginItems().
    if (command.word(1) == kPluginLevel.substr(1)) return readWords(command, {command.word(0), command.word(1)});
    return std::nullopt;
}

// Takes the command as readWords() joined it and needs an exact match, so the order of the table
// does not matter here. Any other command that ends in " items" gets the plug-in key, and the rest
// get an empty string.
std::string FakeLibraryQueries::loopKey(const std::string& command) {
    for (const QueryName& name : queryNames()) {
        std::string joined;
        for (const std::string& word : name.words) joined += (joined.empty() ? "" : " ") + word;
        if (joined == command) return name.loopKey;
    }
    return isPluginLevel(command) ? "loop_loop" : "";
}

// Only commands ending in " items" can fail here: such a level has to be a library menu, the
// global search or a plug-in that the index knows.
bool FakeLibraryQueries::serves(const FakeLibraryRequest& request) const {
    return FakeLibraryMenus::makes(request.command) || !isPluginLevel(request.command) ||
           request.command == "globalsearch items" || index_.plugin(pluginOf(request.command));
}

bool FakeLibraryQueries::isForAPlayer(const std::string& command) {
    return command == "globalsearch items" || command == "contextmenu";
}

// Extends isForAPlayer(), which judges by the name alone, with a look into the index: "picks
// items" counts when the index has a plug-in "picks". Menu levels are ruled out first, so a
// plug-in named like one of them changes nothing.
bool FakeLibraryQueries::actsForPlayer(const FakeLibraryRequest& request) const {
    const std::string& command = request.command;
    return isForAPlayer(command) ||
           (isPluginLevel(command) && !FakeLibraryMenus::makes(command) && index_.plugin(pluginOf(command)));
}

Value FakeLibraryQueries::answer(const FakeLibraryRequest& request) const {
    const std::string& command = request.command;
    if (command == "albums") return albums(request);
    if (command == "artists") return artists(request);
    if (command == "genres") return genres(request);
    if (command == "playlists") return playlists(request);
    if (command == "playlists tracks") return playlistTracks(request);
    if (command == "titles") return titles(request);
    if (command == "musicfolder") return musicFolder(request);
    if (command == "radios") return entryPoints(request, index_.content().radios);
    if (command == "music_services") return entryPoints(request, index_.content().musicServices);
    if (command == "search") return search(request);
    if (command == "songinfo") return songInfo(request);
    // The global search, the menus and the plug-in levels can all end in " items", so the general
    // plug-in test has to come last; otherwise it would take the other two for plug-ins.
    if (command == "globalsearch items") return FakeGlobalSearch(index_).answer(request);
    if (FakeLibraryMenus::makes(command)) return FakeLibraryMenus(index_).answer(request);
    if (isPluginLevel(command)) return pluginItems(request);
    return Value();
}

// The same sort word goes to the index for the order and to albumTextKey for the "textkey", so
// that the two agree. Each row has its "id" whatever the tags are; the other keys appear only for
// their tag letter.
Value FakeLibraryQueries::albums(const FakeLibraryRequest& request) const {
    AlbumFilter filter(request);
    std::string term = request.param("search");
    std::string sort = request.param("sort");
    auto albums = filtered(index_.albums(sort),
                           [&](const FakeAlbum& album) { return filter.keeps(album) && matchesTerm(term, album.title); });
    std::string tags = request.param("tags");
    return page(request, albums, loopKey(request.command), [&](const FakeAlbum* album) {
        Value row = Value::dictionary({{"id", album->id}});
        for (char tag : tags) {
            if (tag == 'l') row.setObject(album->title, "album");
            if (tag == 'y') row.setObject(album->year, "year");
            // An album without artwork has no such key, even when the tag asks for it.
            if (tag == 'j' && !album->artworkTrackId.empty()) row.setObject(album->artworkTrackId, "artwork_track_id");
            if (tag == 'w') row.setObject(album->compilation ? 1 : 0, "compilation");
            if (tag == 'a') row.setObject(index_.artistName(album->artistId), "artist");
            if (tag == 's') row.setObject(index_.albumTextKey(*album, sort), "textkey");
        }
        return row;
    });
}

Value FakeLibraryQueries::artists(const FakeLibraryRequest& request) const {
    auto genre = numberParam(request, "genre_id");
    std::string term = request.param("search");
    auto artists = filtered(index_.artists(), [&](const FakeArtist& artist) {
        if (!matchesTerm(term, artist.name)) return false;
        if (!genre) return true;
        // An artist belongs to a genre through the albums: one album of the artist in that genre
        // is enough, and the search stops there.
        for (const FakeAlbum& album : index_.content().albums)
            if (album.artistId == artist.id && album.genreId == *genre) return true;
        return false;
    });
    std::string tags = request.param("tags");
    return page(request, artists, loopKey(request.command),
                [&](const FakeArtist* artist) { return namedRow(artist->id, "artist", artist->name, tags); });
}

Value FakeLibraryQueries::genres(const FakeLibraryRequest& request) const {
    std::string term = request.param("search");
    auto genres = filtered(index_.genres(), [&](const FakeGenre& genre) { return matchesTerm(term, genre.name); });
    std::string tags = request.param("tags");
    return page(request, genres, loopKey(request.command),
                [&](const FakeGenre* genre) { return namedRow(genre->id, "genre", genre->name, tags); });
}

Value FakeLibraryQueries::playlists(const FakeLibraryRequest& request) const {
    std::string term = request.param("search");
    auto playlists =
        filtered(index_.playlists(), [&](const FakePlaylist& playlist) { return matchesTerm(term, playlist.name); });
    std::string tags = request.param("tags");
    return page(request, playlists, loopKey(request.command), [&](const FakePlaylist* playlist) {
        Value row = namedRow(playlist->id, "playlist", playlist->name, tags);
        if (tags.find('u') != std::string::npos) row.setObject(playlist->url, "url");
        return row;
    });
}

Value FakeLibraryQueries::playlistTracks(const FakeLibraryRequest& request) const {
    const FakePlaylist* playlist = index_.playlist(numberParam(request, "playlist_id").value_or(0));
    // An unknown or missing playlist id answers a count of 0 without a loop or a title, not a
    // refusal.
    if (!playlist) return Value::dictionary({{"count", 0}});
    std::vector<std::pair<size_t, const FakeTrack*>> tracks;
    // Ids that the index does not know are dropped before numbering, so the positions have no
    // gaps: of the ids 5, 99 and 7 with 99 unknown, 5 gets position 0 and 7 gets position 1.
    for (int id : playlist->trackIds)
        if (const FakeTrack* track = index_.track(id)) tracks.emplace_back(tracks.size(), track);
    std::string tags = request.param("tags");
    Value result = page(request, tracks, loopKey(request.command), [&](const std::pair<size_t, const FakeTrack*>& entry) {
        Value row = Value::dictionary({{"playlist index", int(entry.first)}});
        row.addEntriesFromDictionary(trackRow(*entry.second, tags));
        return row;
    });
    // The server numbers the first row of a page with its start word, as text.
    Value first = result[loopKey(request.command)].objectAtIndex(0);
    // With start 20 the page's first row has "20" as text and the next one 21 as a number. This
    // works because `first` refers to the row inside the result; with a copy, the reply would keep
    // its number. An empty page has no first row and skips this.
    if (first) first.setObject(std::to_string(request.start), "playlist index");
    result.setObject(playlist->name, "__playlistTitle");
    return result;
}

Value FakeLibraryQueries::titles(const FakeLibraryRequest& request) const {
    auto albumId = numberParam(request, "album_id");
    AlbumFilter filter(request);
    std::string term = request.param("search");
    // Track numbers order one album; across albums each album's tracks stay together.
    std::string sort = request.param("sort");
    if (sort == "tracknum" && !albumId) sort = "albumtrack";
    auto tracks = filtered(index_.tracks(sort), [&](const FakeTrack& track) {
        // Year, genre, artist and compilation are tested on the track's album, while the search
        // term is tested on the track's own title.
        return matchesNumber(albumId, track.albumId) && filter.keeps(index_.albumOf(track)) &&
               matchesTerm(term, track.title);
    });
    std::string tags = request.param("tags");
    return page(request, tracks, loopKey(request.command),
                [&](const FakeTrack* track) { return trackRow(*track, tags); });
}

Value FakeLibraryQueries::musicFolder(const FakeLibraryRequest& request) const {
    // Without a "folder_id" the folder is 0, which lists the items whose parent id is 0. Only
    // direct children are collected, not the contents of folders below.
    int folder = numberParam(request, "folder_id").value_or(0);
    std::vector<const FakeFolderItem*> items;
    for (const FakeFolderItem& item : index_.content().folders)
        if (item.parentId == folder) items.push_back(&item);
    std::stable_sort(items.begin(), items.end(), [](const FakeFolderItem* a, const FakeFolderItem* b) {
        return FakeLibraryText::sortKey(a->filename) < FakeLibraryText::sortKey(b->filename);
    });
    std::string tags = request.param("tags");
    return page(request, items, loopKey(request.command), [&](const FakeFolderItem* item) {
        Value row = namedRow(item->id, "filename", item->filename, tags);
        row.setObject(item->type, "type");
        if (tags.find('u') != std::string::npos && !item->url.empty()) row.setObject(item->url, "url");
        return row;
    });
}

// Without rows the server has no such command: it refuses it.
Value FakeLibraryQueries::entryPoints(const FakeLibraryRequest& request, const std::vector<FakeMenuItem>& items) const {
    if (items.empty()) return Value();
    return page(request, menuOrder(items), loopKey(request.command), menuRow);
}

// The reply is put together from up to four pages, one per category, and a total over all of them.
Value FakeLibraryQueries::search(const FakeLibraryRequest& request) const {
    std::string term = request.param("term");
    Value result = Value::dictionary();
    int count = 0;
    // Each category is paged on its own; one without hits has no keys at all.
    auto add = [&](const std::string& category, const auto& hits, auto row) {
        if (hits.empty()) return;
        // The request's start and size apply to each category again. With size 2, three matching
        // artists and five matching tracks give two rows of each, with "contributors_count" 3,
        // "tracks_count" 5 and a total of 8.
        result.addEntriesFromDictionary(page(request, hits, category + "_loop", row, category + "_count"));
        count += int(hits.size());
    };
    // An empty term finds nothing here, unlike in matchesTerm(), where it lets every item pass.
    auto byTerm = [&](const std::string& name) { return !term.empty() && FakeLibraryText::matches(name, term); };
    add("contributors", filtered(index_.artists(), [&](const FakeArtist& artist) { return byTerm(artist.name); }),
        [](const FakeArtist* artist) {
            return Value::dictionary({{"contributor", artist->name}, {"contributor_id", artist->id}});
        });
    add("albums", filtered(index_.albums("album"), [&](const FakeAlbum& album) { return byTerm(album.title); }),
        [](const FakeAlbum* album) { return Value::dictionary({{"album", album->title}, {"album_id", album->id}}); });
    add("genres", filtered(index_.genres(), [&](const FakeGenre& genre) { return byTerm(genre.name); }),
        [](const FakeGenre* genre) { return Value::dictionary({{"genre", genre->name}, {"genre_id", genre->id}}); });
    add("tracks", filtered(index_.tracks("title"), [&](const FakeTrack& track) { return byTerm(track.title); }),
        [](const FakeTrack* track) { return Value::dictionary({{"track", track->title}, {"track_id", track->id}}); });
    // Set even when nothing matched, so a search without hits answers a count of 0 and is not
    // mistaken for a refusal.
    result.setObject(count, "count");
    return result;
}

Value FakeLibraryQueries::songInfo(const FakeLibraryRequest& request) const {
    const FakeTrack* track = index_.track(numberParam(request, "track_id").value_or(0));
    if (!track) return Value();
    // Every field is a row of its own, a dictionary with one key, so the page words count fields
    // and not tracks: start 1 and size 1 give only the title. An unknown track is refused, unlike
    // an unknown playlist.
    std::vector<Value> fields = {Value::dictionary({{"id", track->id}}), Value::dictionary({{"title", track->title}})};
    for (const Value::Entry& field : index_.trackFields(*track, request.param("tags")))
        fields.push_back(Value::dictionary({field}));
    Value result = page(request, fields, loopKey(request.command), [](const Value& field) { return field; });
    // The server counts nothing here.
    result.removeObjectForKey("count");
    return result;
}

// Shared by titles() and playlistTracks(), so a change to the row shows in both replies. "id" and
// "title" are there whatever the tags are.
Value FakeLibraryQueries::trackRow(const FakeTrack& track, const std::string& tags) const {
    Value row = Value::dictionary({{"id", track.id}, {"title", track.title}});
    for (const Value::Entry& field : index_.trackFields(track, tags)) row.setObject(field.second, field.first);
    return row;
}

Value FakeLibraryQueries::pluginItems(const FakeLibraryRequest& request) const {
    const FakePlugin* plugin = index_.plugin(pluginOf(request.command));
    if (!plugin) return Value();
    FakePluginTree tree(*plugin);
    auto level = tree.level(request.param("item_id"), request.param("search"));
    // A level that the tree cannot find answers a count of 0, while an unknown plug-in is refused
    // above.
    if (!level) return Value::dictionary({{"count", 0}});
    // Any non-empty "menu" parameter switches from the plain browse rows to menu rows made by the
    // tree, with "item_loop" as the key instead of "loop_loop".
    if (!request.param("menu").empty()) {
        Value menu = page(request, *level, "item_loop",
                          [&](const FakePluginTree::Node& node) { return tree.menuRow(node); });
        // The offset repeats the requested start as it was sent, even when it lies past the end
        // and the page is empty.
        menu.setObject(int(request.start), "offset");
        return menu;
    }
    bool wantURL = request.param("want_url") == "1";
    return page(request, *level, loopKey(request.command),
                [&](const FakePluginTree::Node& node) { return pluginRow(node, wantURL); });
}

// The plug-in browse shape: "id", "name" or "title", "type", "isaudio", "hasitems", "image", "url".
Value FakeLibraryQueries::pluginRow(const FakePluginTree::Node& node, bool wantURL) const {
    const FakePluginItem& item = *node.item;
    Value row = Value::dictionary();
    if (!item.withoutId) row.setObject(node.id, "id");
    for (const auto& [key, value] :
         {std::pair{"name", &item.name}, std::pair{"title", &item.title}, std::pair{"type", &item.type}})
        if (!value->empty()) row.setObject(*value, key);
    row.setObject(item.isaudio ? 1 : 0, "isaudio");
    row.setObject(item.hasItems() ? 1 : 0, "hasitems");
    if (!item.image.empty()) row.setObject(item.image, "image");
    // An item that stands for a library track takes that track's URL, and its own URL counts only
    // when the index has no such track. Either one is sent only if the request had "want_url:1".
    const FakeTrack* track = index_.track(item.trackId);
    std::string url = track ? track->url : item.url;
    if (wantURL && !url.empty()) row.setObject(url, "url");
    // The item's own extra fields come last, so they can replace a key set above and give a row an
    // unusual value. They are deep copies, so that a later change to the reply does not reach the
    // plug-in's data.
    if (item.fields.isDictionary())
        for (const Value& key : item.fields.allKeys()) row.setObject(item.fields.objectForKey(key).deepCopy(), key);
    return row;
}

}  // namespace hv
