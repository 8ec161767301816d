/*
 * Holds one table that ties a sort mode to its server sort, its index key and its comparison keys.
 * The three lookups go through entryOf and fall back to an empty result for a mode the table
 * lacks. isNumberedMode tests a bit mask instead, and sortFromTag goes the other way, from a
 * server's tag to a mode.
 */
#include "Classes/library/ListSortMode.h"

namespace hv {

namespace {

// The two pointers must not be null, because the lookups turn them into std::string; "" stands for
// none. Empty comparatorKeys make compareListRows call any two rows equal.
struct ModeEntry {
    int mode;
    const char* serverSort;
    const char* indexKey;
    std::vector<std::string> comparatorKeys;
};

const std::vector<ModeEntry>& modes() {
    // Built once, on first use, and not destroyed, so threads can read it even while the program
    // exits.
    static const auto* table = new std::vector<ModeEntry>{
        {SortAlbum, "album", "album", {"album"}},
        {SortNew, "new", "", {}},
        {SortArtistYearAlbum, "artflow", "artist", {"artist", "year", "album"}},
        {SortGenre, "genre", "genre", {"genre"}},
        {SortTitle, "title", "title", {"title"}},
        {SortArtist, "artflow", "artist", {"artist"}},
        {SortTrackNumber, "tracknum", "album", {}},
        {SortAlbumTrackNumber, "tracknum", "album", {"album", "tracknum", "title"}},
        {SortArtistsAlbumTrackNumber, "tracknum", "album", {"artists", "album", "tracknum"}},
        {SortGenreArtist, "genre", "genre", {"genre", "artist"}},
        {SortPlaylist, "playlist", "playlist", {"playlist"}},
        {SortPlaylistPosition, "", "playlist index", {}},
        {SortName, "", "name", {}},
        {SortTitleIndexOnly, "", "title", {}},
        {SortFileName, "", "filename", {}},
        {SortServerIndexed, "", "textkey", {}},
        {SortText, "", "text", {}},
        {SortWeight, "", "", {"weight"}},
        {SortNodeWeight, "", "", {"node", "weight"}},
        {SortYearAlbum, "album", "year", {"year", "album"}},
        {SortUnsorted, "", "", {}},
    };
    return *table;
}

const ModeEntry* entryOf(int mode) {
    for (const ModeEntry& entry : modes())
        if (entry.mode == mode) return &entry;
    return nullptr;
}

}  // namespace

std::string serverSortOf(int mode) {
    const ModeEntry* entry = entryOf(mode);
    return entry ? entry->serverSort : "";
}

std::string indexKeyOf(int mode) {
    const ModeEntry* entry = entryOf(mode);
    return entry ? entry->indexKey : "";
}

std::vector<std::string> comparatorKeysOf(int mode) {
    const ModeEntry* entry = entryOf(mode);
    return entry ? entry->comparatorKeys : std::vector<std::string>();
}

// Works because a mode is a single bit. SortTrackNumber (0x40) is in the mask and so numbered;
// SortAlbumTrackNumber (0x80) is not and gets letters.
bool isNumberedMode(int mode) { return (mode & kNumberedModes) != 0; }

int sortFromTag(const Value& tag) {
    if (!tag.isString()) return SortUnsorted;
    const std::string& text = tag.string();
    // The table can't be searched backwards for this: "artflow" stands there for both
    // SortArtistYearAlbum and SortArtist, "album" for both SortAlbum and SortYearAlbum. A new tag
    // needs its own line here; "genre", for one, ends up unsorted.
    if (text == "artflow" || text == "artistalbum") return SortArtistYearAlbum;
    if (text == "title") return SortTitle;
    if (text == "tracknum") return SortTrackNumber;
    if (text == "album") return SortAlbum;
    if (text == "new") return SortNew;
    return SortUnsorted;
}

}  // namespace hv
