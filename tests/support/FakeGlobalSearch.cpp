/*
 * Answers a menu search in three levels without keeping state between requests: an item id carries
 * the term itself, so each level runs the library's "search" again. answer() picks the level from
 * the id, top() links to the kinds, kinds() links to the hits, and hits() lists them. The ids are
 * put together in top() and kinds() and taken apart by readItemId(), so these must change
 * together.
 */
#include "tests/support/FakeGlobalSearch.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <optional>

#include "tests/support/FakeFeedMenu.h"

namespace hv {

namespace {

constexpr const char* kFeed = "globalsearch";
constexpr const char* kCommand = "globalsearch items";

// The same id has two names: idKey finds it in the search reply, paramKey sends it back in
// commands. For artists they differ, "contributor_id" against "artist_id".
struct SearchKind {
    const char* text;
    const char* category;  // of the library's "search" reply
    const char* nameKey;
    const char* idKey;
    const char* paramKey;  // of the hit's commands
    const char* rowType;
};

// The order is part of the item ids: a kind's index is the last digit of its level, so "Songs" is
// 3. readItemId() reads a single digit there, which limits the table to ten rows.
const SearchKind SearchKinds[] = {
    {"Artists", "contributors", "contributor", "contributor_id", "artist_id", "playlist"},
    {"Albums", "albums", "album", "album_id", "album_id", "playlist"},
    {"Genres", "genres", "genre", "genre_id", "genre_id", "playlist"},
    {"Songs", "tracks", "track", "track_id", "track_id", "audio"},
};
constexpr size_t SearchKindCount = std::size(SearchKinds);

// Where a hit of a kind goes, as the library's own menus browse it.
Value hitGo(const SearchKind& kind, int id) {
    std::string key = kind.paramKey;
    Value params = Value::dictionary({{key, std::to_string(id)}, {"menu", 1}});
    if (key == "track_id")
        return Value::dictionary({{"cmd", Value::array({"trackinfo", "items"})}, {"params", params}});
    // An artist opens its albums, an album its tracks, and the one key left, a genre, its artists.
    // Tracks have already returned above.
    const char* mode = key == "artist_id" ? "albums" : key == "album_id" ? "tracks" : "artists";
    params.setObject(mode, "mode");
    return Value::dictionary({{"cmd", Value::array({"browselibrary", "items"})}, {"params", params}});
}

Value searchGo(const std::string& itemId) {
    return Value::dictionary({{"cmd", Value::array({kFeed, "items"})},
                              {"params", Value::dictionary({{"item_id", itemId}, {"menu", kFeed}})}});
}

Value linkRow(const std::string& text, const std::string& itemId) {
    return Value::dictionary({{"actions", Value::dictionary({{"go", searchGo(itemId)}})},
                              {"text", text},
                              {"addAction", "go"},
                              {"type", "opml"}});
}

// The defaults of a level of hits: the hit's "commonParams" loaded, added or inserted.
Value hitBase() {
    Value actions = Value::dictionary();
    for (const auto& [name, verb] :
         {std::pair{"play", "load"}, std::pair{"add", "add"}, std::pair{"add-hold", "insert"}}) {
        Value action = FakeFeedMenu::defaultAction(Value::array({"playlistcontrol"}),
                                                   Value::dictionary({{"cmd", verb}, {"menu", 1}}), "commonParams");
        // Only "play" gets a next window. The verb is a plain character pointer, so the
        // std::string makes this compare the text and not the addresses.
        if (verb == std::string("load")) action.setObject("nowPlaying", "nextWindow");
        actions.setObject(action, name);
    }
    return actions;
}

// Eight hex digits of the term: the server's id of one search.
std::string searchId(const std::string& term) {
    // FNV-1a, wrapping at 32 bits; an empty term leaves the start value, "811c9dc5". The format
    // keeps leading zeros, because readItemId() counts on exactly eight digits.
    uint32_t hash = 2166136261u;
    for (unsigned char c : term) hash = (hash ^ c) * 16777619u;
    char id[16];
    snprintf(id, sizeof id, "%08x", hash);
    return id;
}

// The term and the level of an item id the search made: "<id>_<term>.0"
// (level 0) or "<id>_<term>.0.<kind>" (level 1 + kind); nothing otherwise.
std::optional<std::pair<std::string, size_t>> readItemId(const std::string& itemId) {
    size_t underscore = itemId.find('_');
    // Only the first underscore separates, so a term may hold others. An id without one gives npos
    // and fails here too.
    if (underscore != 8) return std::nullopt;
    std::string rest = itemId.substr(9);
    size_t level = 0;
    // "abba.0.3" ends in ".0." and a digit: the level becomes 4 and two characters are cut,
    // leaving "abba.0" for the check below. The size test asks for at least one character of term
    // before the suffix.
    if (rest.size() > 4 && rest.compare(rest.size() - 4, 3, ".0.") == 0 && std::isdigit(rest.back())) {
        level = 1 + size_t(rest.back() - '0');
        rest.resize(rest.size() - 2);
    }
    // A last digit of 4 or more gives a level above the number of kinds. Refusing it here keeps
    // the index used by hits() inside the table.
    if (!rest.ends_with(".0") || level > SearchKindCount) return std::nullopt;
    rest.resize(rest.size() - 2);
    // The hash is made again from the term just read, so an id whose digits belong to another term
    // counts as unknown.
    if (searchId(rest) != itemId.substr(0, 8)) return std::nullopt;
    return std::pair{rest, level};
}

}  // namespace

Value FakeGlobalSearch::answer(const FakeLibraryRequest& request) const {
    std::string itemId = request.param("item_id");
    if (itemId.empty()) return top(request, request.param("search"));
    auto read = readItemId(itemId);
    if (!read) return Value::dictionary({{"count", 0}});
    const auto& [term, level] = *read;
    // Levels 1 to 4 stand for the table's rows 0 to 3, hence the one taken off.
    return level == 0 ? kinds(request, itemId, term) : hits(request, level - 1, term);
}

// The list of kinds does not count: an id ending in ".0" gives false, one ending in ".0.2" true.
// The library is not asked, so a level without hits counts as well.
bool FakeGlobalSearch::keepsTheSearch(const FakeCommand& command) {
    auto request = FakeLibraryRequest::read(command);
    if (!request || request->command != kCommand) return false;
    auto read = readItemId(request->param("item_id"));
    return read && read->second > 0;
}

// Runs the query through FakeLibraryQueries with a request made by hand. The callers read "count",
// "<category>_count" and "<category>_loop" from the reply.
Value FakeGlobalSearch::searchOf(const std::string& term) const {
    FakeLibraryRequest search;
    search.command = "search";
    search.params["term"] = term;
    return FakeLibraryQueries(index_).answer(search);
}

Value FakeGlobalSearch::top(const FakeLibraryRequest& request, const std::string& term) const {
    Value rows = Value::array();
    if (searchOf(term)["count"].intValue() > 0) rows.addObject(linkRow("My Music", searchId(term) + "_" + term + ".0"));
    return FakeFeedMenu::level(request, rows, "Search " + term + " in:", FakeFeedMenu::base(request, kFeed));
}

Value FakeGlobalSearch::kinds(const FakeLibraryRequest& request, const std::string& levelId,
                              const std::string& term) const {
    Value found = searchOf(term);
    Value rows = Value::array();
    // Kinds without hits are left out, but the digits do not move up: when only albums and songs
    // are found, the two rows end in ".1" and ".3".
    for (size_t kind = 0; kind < SearchKindCount; ++kind)
        if (found[std::string(SearchKinds[kind].category) + "_count"].intValue() > 0)
            rows.addObject(linkRow(SearchKinds[kind].text, levelId + "." + std::to_string(kind)));
    return FakeFeedMenu::level(request, rows, "My Music", FakeFeedMenu::base(request, kFeed));
}

Value FakeGlobalSearch::hits(const FakeLibraryRequest& request, size_t kind, const std::string& term) const {
    const SearchKind& of = SearchKinds[kind];
    Value rows = Value::array();
    Value found = searchOf(term)[std::string(of.category) + "_loop"];
    for (const Value& hit : found.items()) {
        int id = hit[of.idKey].intValue();
        // The id goes in twice: "commonParams" feeds the play and add actions shared through
        // hitBase(), while "go" differs by kind and so stands in the row itself.
        rows.addObject(Value::dictionary({{"text", hit[of.nameKey]},
                                          {"type", of.rowType},
                                          {"commonParams", Value::dictionary({{of.paramKey, std::to_string(id)}})},
                                          {"actions", Value::dictionary({{"go", hitGo(of, id)}})}}));
    }
    return FakeFeedMenu::level(request, rows, of.text, hitBase());
}

}  // namespace hv
