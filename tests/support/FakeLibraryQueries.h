#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"
#include "tests/support/FakeCommandTable.h"
#include "tests/support/FakeLibraryIndex.h"
#include "tests/support/FakePluginTree.h"

namespace hv {

// A library query as the fake server reads its words:
// [<command words>, start, size, "name:value", ...].
struct FakeLibraryRequest {
    // The words that name a part of the library's tracks.
    static constexpr const char* TrackFilters[] = {"album_id", "artist_id", "genre_id", "year"};

    std::string command;  // "albums", "playlists tracks", "songinfo", ...
    size_t start = 0;     // a word that is no number reads 0, as on the server
    // Nothing when the size word is no number: the server then gives every row.
    std::optional<size_t> size;
    // The "name:value" words ("tags" -> "ljywags"); others are ignored.
    std::map<std::string, std::string> params;

    // The value of a "name:value" word; "" without one.
    std::string param(const std::string& name) const;
    // The request as the server hands it back to the rows that page
    // through it again: "_index", "_quantity" and the "name:value" words.
    Value echoedParams() const;
    // The "name:value" words from word `from` on (the first of a name wins).
    static std::map<std::string, std::string> taggedWords(const FakeCommand& command, size_t from);
    // Nothing when the words are no library query.
    static std::optional<FakeLibraryRequest> read(const FakeCommand& command);
};

// The library queries of a server of the family (7.9.1) over an index,
// shaped like the recorded replies: "count", a "<command>s_loop" of the
// rows in [start, start + size) (absent when there are none), the keys of
// a row chosen by the "tags:" letters and typed as the server types them.
//
//   albums       tags l y j w a s; sort:album|new|artflow; artist_id genre_id year compilation search
//   artists      tags s; genre_id search
//   genres       tags s; search
//   playlists    tags u s; search
//   playlists tracks   playlist_id; the track tags (FakeLibraryIndex::trackFields)
//   titles       the track tags; sort:title|tracknum|albumtrack (tracknum
//                without album_id: albumtrack); album_id artist_id genre_id year search
//   musicfolder  tags s u; folder_id (none: the top level)
//   radios, music_services   rows cmd name type icon weight ("radioss_loop",
//                "music_servicess_loop"); refused while the list is empty
//   search       term: contributors, albums, genres and tracks, each paged
//                with its own "<category>_count" and "<category>_loop"
//                (one page of the size word: 8 for a short search, 50 full)
//   globalsearch items   search: (menu:1): "title" "Search <term> in:",
//                one row "My Music" leading to "item_id:<id>" when the
//                library has hits (else "count" 0); that level lists the
//                kinds with hits ("Artists", "Albums", "Genres", "Songs"),
//                each leading to its hits (FakeGlobalSearch.h)
//   songinfo     track_id; the track tags, one single-key object per field
//   <plug-in> items    item_id (none: the top level) search want_url: the
//                level's rows in "loop_loop" (FakePlugin); with "menu:" the
//                menu form, rows in "item_loop" (FakePluginTree::menuRow);
//                an unknown item_id answers "count" 0
//   browselibrary items, trackinfo items, albuminfo items, contextmenu, favorites items
//                the menu levels of FakeLibraryMenus.h, in "item_loop"
// The global search, the context menus and the plug-ins' levels act for a
// player: asked without one they are refused (FakeReply::missingClient);
// the track and album information answer either way.
class FakeLibraryQueries {
public:
    explicit FakeLibraryQueries(const FakeLibraryIndex& index) : index_(index) {}

    // Whether the library takes the query: a plug-in's level only when it
    // holds the plug-in.
    bool serves(const FakeLibraryRequest& request) const;
    // Whether the server carries the query out for a player only: the global
    // search, a context menu and a plug-in's levels, refused when asked
    // without one.
    bool actsForPlayer(const FakeLibraryRequest& request) const;
    // The same for the queries every server makes, whatever its library and
    // plug-ins: the global search and a context menu.
    static bool isForAPlayer(const std::string& command);
    // The query's result; nil when the server refuses it (songinfo of an unknown track).
    Value answer(const FakeLibraryRequest& request) const;
    // The key of the command's rows ("albums_loop", "radioss_loop"); "" for "search".
    static std::string loopKey(const std::string& command);

private:
    Value albums(const FakeLibraryRequest& request) const;
    Value artists(const FakeLibraryRequest& request) const;
    Value genres(const FakeLibraryRequest& request) const;
    Value playlists(const FakeLibraryRequest& request) const;
    Value playlistTracks(const FakeLibraryRequest& request) const;
    Value titles(const FakeLibraryRequest& request) const;
    Value musicFolder(const FakeLibraryRequest& request) const;
    Value entryPoints(const FakeLibraryRequest& request, const std::vector<FakeMenuItem>& items) const;
    Value search(const FakeLibraryRequest& request) const;
    Value songInfo(const FakeLibraryRequest& request) const;
    Value pluginItems(const FakeLibraryRequest& request) const;

    Value trackRow(const FakeTrack& track, const std::string& tags) const;
    Value pluginRow(const FakePluginTree::Node& node, bool wantURL) const;

    const FakeLibraryIndex& index_;
};

}  // namespace hv
