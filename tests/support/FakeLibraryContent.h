#pragma once

#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace hv {

// How the fake server encodes a cover.
enum class FakeImageFormat { Png, Jpeg };

struct FakeArtist {
    int id = 0;
    std::string name;
};

struct FakeGenre {
    int id = 0;
    std::string name;
};

// An album. Its artist's and genre's names come from the library's lists.
struct FakeAlbum {
    int id = 0;
    std::string title;
    int artistId = 0;
    int genreId = 0;
    int year = 0;
    bool compilation = false;
    // The "artwork_track_id" of the album and its tracks, the id of its cover
    // at "/music/<id>/cover...": "" when it has none.
    std::string artworkTrackId;
    FakeImageFormat artworkFormat = FakeImageFormat::Png;
    // When the scan added it, in seconds since 1970: "sort:new" lists the newest first.
    double added = 0;
};

// A track; its album, artist, genre and year are its album's.
struct FakeTrack {
    int id = 0;
    std::string title;
    int albumId = 0;
    int tracknum = 0;
    double duration = 0;
    std::string url;
    std::string type = "flc";
};

struct FakePlaylist {
    int id = 0;
    std::string name;
    std::string url;
    std::vector<int> trackIds;  // in playlist order
};

// An entry of the music folder tree.
struct FakeFolderItem {
    int id = 0;
    int parentId = 0;  // 0: the top level
    std::string filename;
    std::string type = "folder";  // "folder", "track" or "playlist"
    std::string url;
};

// A favourite of the server's list: a track of the library (none for a
// stream the library does not hold), or a folder of more favourites.
struct FakeFavorite {
    std::string id;  // the row's "item_id": "0", "1", ...; "2.0" inside the folder "2"
    std::string title;
    int trackId = 0;
    bool folder = false;
    std::vector<FakeFavorite> items = {};  // a folder's
};

// A row of the radios and the music services menus.
struct FakeMenuItem {
    std::string cmd;
    std::string name;
    std::string type = "xmlbrowser";  // "xmlbrowser_search" for a search entry
    std::string icon;
    int weight = 0;  // the menus are ordered by weight, then name
};

// An item of a plug-in application's tree. Its level's query
// ([<command>, "items", start, size, "item_id:<id>", ...]) lists its items
// in the plug-in browse shape: "id", "name" ("title" when it has no name),
// "type", "isaudio", "hasitems", "image", and "url" when asked with
// "want_url:1". A field left empty is absent from the row.
struct FakePluginItem {
    std::string name;
    std::string title;
    std::string type;  // "text", "link", "search", "playlist", "audio", ...
    std::string image;
    bool isaudio = false;
    // An audio item plays this track of the library (its "url" is the
    // track's); 0: a stream of its own at "url".
    int trackId = 0;
    std::string url;
    // The row's "id": "" for its place in the tree, as the server numbers
    // it ("2" for the third item of the top level, "2.0" for the first
    // below it). A row of a test's own is made with `fields`.
    std::string id;
    bool withoutId = false;  // the row has no "id" at all
    // Keys put on the row as they stand, over the ones made (a non-text
    // "name", an odd "hasitems", ...).
    Value fields;
    // Its level; "hasitems" is 1 when there are items, and for links,
    // searches and playlists always.
    std::vector<FakePluginItem> items;

    // Whether it leads to a level of its own ("hasitems" 1).
    bool hasItems() const;

    static FakePluginItem text(std::string name);
    static FakePluginItem link(std::string name, std::vector<FakePluginItem> items);
    // A search entry: its level, asked with "search:<term>", holds its
    // items whose name the term finds as the library's search finds names.
    static FakePluginItem search(std::string name, std::vector<FakePluginItem> items);
    // A playable level (audio, with items); the image is its headline.
    static FakePluginItem playlist(std::string name, std::vector<FakePluginItem> items, std::string image = "");
    static FakePluginItem audio(std::string name, int trackId);
    // `count` text rows "<prefix> 1", "<prefix> 2", ...: a menu-style level.
    static std::vector<FakePluginItem> textRows(int count, const std::string& prefix = "Line");
};

// A plug-in application of the server and the items of its top level.
//
// [<command>, "playlist", play|load|add|insert, "item_id:<id>"] puts the
// audio item of that id, or the audio items of that level, into the
// player's playlist ("play" and "load" replace it and play from the
// first), as "playlistcontrol" does; an unknown id changes nothing.
struct FakePlugin {
    std::string command;
    std::vector<FakePluginItem> items;

    // "podcast": a link "Science Talks" to a playlist "Sine Hour" (headline
    // image "/imageproxy/sinehour.png") of the captured album's three
    // tracks as audio items after a text row; a search entry "Find a
    // Podcast" over the same three; a text row; a link "Station Logos" to
    // items whose images are the radio directories' logo names
    // ("/plugins/bbc.png", ...).
    static FakePlugin podcasts();
};

// Everything the fake server's library holds, as plain data.
struct FakeLibraryContent {
    std::vector<FakeArtist> artists;
    std::vector<FakeGenre> genres;
    std::vector<FakeAlbum> albums;
    std::vector<FakeTrack> tracks;
    std::vector<FakePlaylist> playlists;
    std::vector<FakeFolderItem> folders;
    std::vector<FakeFavorite> favorites;
    // "radios" and "music_services" are refused as the captured server
    // refuses them (zero bytes and a close) while their list is empty.
    std::vector<FakeMenuItem> radios;
    std::vector<FakeMenuItem> musicServices;
    std::vector<FakePlugin> plugins;  // none unless a test adds them

    // The library of the recorded exchanges, value for value: albums 1-3,
    // artists 2 and 4, genres 1-3, tracks 1-8, playlist 9 "Evening", folders
    // 11-14 (no artwork anywhere); besides, two favourites ("Study in C",
    // "Low Square"). No radios or music services, as on the captured server.
    static FakeLibraryContent captured();
    // Rows for a test that gives the server radios and music services:
    // "Local Radio", "Music Radio", "Search Radio" (a search entry);
    // "Sound Archive", "Cloud Tunes".
    static std::vector<FakeMenuItem> sampleRadios();
    static std::vector<FakeMenuItem> sampleMusicServices();

    // `albumCount` made-up albums with the captured folders. Album i (ids
    // 1...) depends on i alone, so that a test can predict it: every tenth
    // title starts with "The " (i % 10 == 0), with a number ("2 ", "10 ", "99 ", "1969 "; i % 10 == 1), with a letter
    // carrying a diacritic ("Émile", "Ångström", ...; i % 10 == 2) or is all
    // lower case (i % 10 == 3); the first words run through A-Z; every title
    // ends in " <i>". Artist (i + 2) / 3 (names mixed the same way), genre
    // 1 + i % 12, year 1960 + 13 i % 60, a compilation when i % 25 == 0, a
    // cover unless i % 10 == 9 (JPEG for even i, PNG for odd), added times
    // all different and in no simple order. Tracks: 1 + i % 3 of them, ids
    // 10 i + 1... Five playlists of the first tracks of albums 1, 6, 11, ...
    static FakeLibraryContent generated(int albumCount);
    // Album i as generated() makes it, and its artist and tracks.
    static FakeAlbum generatedAlbum(int i);
    // The cover id ("artwork_track_id") of an album: eight hex digits.
    static std::string coverIdOf(int album);
    // Every album without a cover gets one (by coverIdOf, a PNG of the id's
    // own colour): the recorded albums have none.
    void addCovers();
    static FakeArtist generatedArtist(int id);
    static std::vector<FakeTrack> generatedTracks(const FakeAlbum& album);
};

}  // namespace hv
