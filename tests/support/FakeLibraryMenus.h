#pragma once

#include <map>
#include <string>

#include "Platform/Foundation/Value.h"
#include "tests/support/FakeLibraryIndex.h"
#include "tests/support/FakeLibraryQueries.h"

namespace hv {

// The menu levels a server of the family (7.9.1) makes of its library for
// clients that browse its menus, shaped like the recorded replies: "count",
// "offset" and the page's rows in "item_loop" (absent when the page is
// empty); "base" with the default actions that a row completes with its
// dictionary named by "itemsParams"; "window"; "title" on the info levels.
//
//   browselibrary items   mode:albums (artist_id genre_id year compilation
//                         sort:new; an album with a cover has "icon-id"),
//                         mode:randomalbums (the albums' shape, in the
//                         albums' order so that a test can find its rows),
//                         mode:tracks (album_id artist_id genre_id year, in
//                         album and track order), mode:artists (genre_id),
//                         mode:genres
//   trackinfo items       track_id; with an "item_id" its "More Info" level
//   albuminfo items       album_id
//   contextmenu           menu:track with track_id, menu:album with album_id
//   favorites items       menu:favorites (item_id: a folder's level): the
//                         favourites, each with its "item_id" in "params";
//                         a folder ("hasitems" 1) opens its level by the
//                         base "go" ("favorites items"); a track ("type"
//                         "audio", the "icon-id" of its album's cover)
//                         opens, as the server's tracks do, its play
//                         control ("goAction" "playControl": a context
//                         menu, "xmlbrowserPlayControl" its index in the
//                         level) of "Add to End", "Play Next" and "Play";
//                         the base actions "play", "add", "add-hold" are
//                         "favorites playlist play|add|insert" of a row;
//                         an empty level holds one row, "Empty", without
//                         action
//
// What it cannot make (an unknown mode or id, a "menu" the params do not
// fit) answers {}, as the server answers a context menu of a track asked
// for with an album id.
class FakeLibraryMenus {
public:
    explicit FakeLibraryMenus(const FakeLibraryIndex& index) : index_(index) {}

    // Whether the command ("browselibrary items", ...) is one of the menus.
    static bool makes(const std::string& command);
    // What ["jivefavorites", "add", "title:T", "url:U"] answers: the
    // server asks before it keeps a favourite. "Cancel" sends
    // "jiveblankcommand" and goes back ("nextWindow" "parent"); "Add T"
    // sends "favorites add" with the title and URL and goes back past the
    // question ("grandparent").
    static Value addFavoriteQuestion(const std::string& title, const std::string& url);
    Value answer(const FakeLibraryRequest& request) const;

private:
    Value browse(const FakeLibraryRequest& request) const;
    Value albums(const FakeLibraryRequest& request) const;
    Value tracks(const FakeLibraryRequest& request) const;
    // A level of named library items (artists, genres) and where its rows lead.
    struct NamedLevel {
        const char* query;  // the library query that lists them
        const char* nameKey;
        const char* idKey;
        const char* favoritePrefix;  // of the favourite's URL, before the name
        const char* nextMode;
        const char* infoCommand;
    };
    Value namedLevel(const FakeLibraryRequest& request, const NamedLevel& kind) const;
    Value trackInfo(const FakeLibraryRequest& request) const;
    Value moreInfo(const FakeLibraryRequest& request, const FakeTrack& track) const;
    Value albumInfo(const FakeLibraryRequest& request) const;
    Value contextMenu(const FakeLibraryRequest& request) const;
    Value favorites(const FakeLibraryRequest& request) const;
    Value favoriteRow(const FakeFavorite& favorite, size_t at) const;
    Value favoritePlayControl(const FakeLibraryRequest& request, const FakeFavorite& favorite) const;

    // The rows of a library query made of the request's page and filters.
    Value query(const FakeLibraryRequest& request, const std::string& command,
                std::map<std::string, std::string> params) const;

    const FakeLibraryIndex& index_;
};

}  // namespace hv
