#pragma once

#include <string>
#include <vector>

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

// A favourite of the server's list: a track of the library.
struct FakeFavorite {
    std::string id;  // the row's "item_id" ("0", "1", ...)
    std::string title;
    int trackId = 0;
};

// A row of the radios and the music services menus.
struct FakeMenuItem {
    std::string cmd;
    std::string name;
    std::string type = "xmlbrowser";  // "xmlbrowser_search" for a search entry
    std::string icon;
    int weight = 0;  // the menus are ordered by weight, then name
};

// A row of a plug-in application's level ("<command> items"); a field left
// empty is absent from the row.
struct FakePluginItem {
    std::string name;
    std::string title;
    std::string type;  // "text" for a line of text, "link", "audio", ...
    std::string image;
};

// A plug-in application of the server and the rows of its level.
struct FakePlugin {
    std::string command;
    std::vector<FakePluginItem> items;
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
    std::vector<FakeMenuItem> radios;
    std::vector<FakeMenuItem> musicServices;
    std::vector<FakePlugin> plugins;  // none unless a test adds them

    // The library of the recorded exchanges, value for value: albums 1-3,
    // artists 2 and 4, genres 1-3, tracks 1-8, playlist 9 "Evening", folders
    // 11-14 (no artwork anywhere); besides, three radios, two music services
    // and two favourites ("Study in C", "Low Square").
    static FakeLibraryContent captured();

    // `albumCount` made-up albums with the captured folders, radios and
    // services. Album i (ids 1...) depends on i alone, so that a test can
    // predict it: every tenth title starts with "The " (i % 10 == 0), with a
    // number ("2 ", "10 ", "99 ", "1969 "; i % 10 == 1), with a letter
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
