#pragma once

#include <string>

#include "Platform/Foundation/Value.h"
#include "tests/support/FakeLibraryIndex.h"
#include "tests/support/FakeLibraryQueries.h"

namespace hv {

// The server's search of everything it can search, ["globalsearch",
// "items", start, size, "search:<term>", "menu:1"], over the library alone,
// as a menu (its "item_loop" paged, "offset", "base" with the captured
// default actions, "window" {"windowStyle": "text_list"}):
//
//   search:<term>      "title" "Search <term> in:"; one row "My Music"
//                      whose "go" asks for "item_id:<id>_<term>.0", when
//                      the library's "search" finds anything, else "count" 0
//   item_id:<..>.0     "title" "My Music"; one row per kind with hits:
//                      "Artists", "Albums", "Genres", "Songs", each going to
//                      "item_id:<..>.0.<kind>" (0 to 3)
//   item_id:<..>.0.<k> the hits of that kind: "text" the name, "type"
//                      "playlist" ("audio" for songs), "commonParams" its
//                      "artist_id", "album_id", "genre_id" or "track_id"; "go" browses it as the library menus do
//                      (a song opens its track info), the base "play",
//                      "add" and "add-hold" load, add or insert it with
//                      "playlistcontrol"
//
// An item id it did not make answers "count" 0.
class FakeGlobalSearch {
public:
    explicit FakeGlobalSearch(const FakeLibraryIndex& index) : index_(index) {}

    Value answer(const FakeLibraryRequest& request) const;
    // Whether the command browses into a level of a search's hits, which
    // makes the server keep the search among its recent ones.
    static bool keepsTheSearch(const FakeCommand& command);

private:
    Value top(const FakeLibraryRequest& request, const std::string& term) const;
    Value kinds(const FakeLibraryRequest& request, const std::string& levelId, const std::string& term) const;
    Value hits(const FakeLibraryRequest& request, size_t kind, const std::string& term) const;
    Value searchOf(const std::string& term) const;

    const FakeLibraryIndex& index_;
};

}  // namespace hv
