#pragma once

#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace hv {

// How a list is sorted and indexed: the server sort it asks for, the row key
// whose text drives the letter index and the run sections, the row keys the
// rows are sorted by, and whether the side index is letters or numbered
// chunks. Any thread.
enum ListSortMode : int {
    SortAlbum = 1,
    SortNew = 2,
    SortArtistYearAlbum = 4,
    SortGenre = 8,
    SortTitle = 16,
    SortArtist = 32,
    SortTrackNumber = 64,
    SortAlbumTrackNumber = 128,
    SortArtistsAlbumTrackNumber = 256,
    SortGenreArtist = 512,
    SortPlaylist = 2048,
    SortPlaylistPosition = 4096,
    SortName = 8192,
    SortTitleIndexOnly = 0x4000,
    SortFileName = 0x8000,
    SortServerIndexed = 0x10000,
    SortText = 0x20000,
    SortWeight = 0x40000,
    SortNodeWeight = 0x80000,
    SortYearAlbum = 0x100000,
    SortUnsorted = 0x200000,
};

// The numbered modes' bits.
inline constexpr int kNumberedModes = 0x3c1042;

// "" where the mode has none.
std::string serverSortOf(int mode);
std::string indexKeyOf(int mode);
// Empty where the mode has none.
std::vector<std::string> comparatorKeysOf(int mode);
bool isNumberedMode(int mode);
// A mode for a server menu's sort tag: "artflow" or "artistalbum" 4,
// "title" 16, "tracknum" 64, "album" 1, "new" 2; anything else unsorted.
int sortFromTag(const Value& tag);

}  // namespace hv
