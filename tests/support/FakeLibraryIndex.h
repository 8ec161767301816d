#pragma once

#include <map>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"
#include "tests/support/FakeLibraryContent.h"

namespace hv {

// A library content with what answering queries needs: items by id, the
// sort orders (made once, when first asked for) and the fields of a track.
// It never changes; a new content makes a new index.
class FakeLibraryIndex {
public:
    explicit FakeLibraryIndex(FakeLibraryContent content);
    FakeLibraryIndex(const FakeLibraryIndex&) = delete;
    FakeLibraryIndex& operator=(const FakeLibraryIndex&) = delete;

    const FakeLibraryContent& content() const { return content_; }

    // nullptr for unknown ids.
    const FakeAlbum* album(int id) const;
    const FakeTrack* track(int id) const;
    const FakePlaylist* playlist(int id) const;
    // nullptr for a command no plug-in has.
    const FakePlugin* plugin(const std::string& command) const;
    // The favourite of an "item_id", in a folder too; nullptr for none.
    const FakeFavorite* favorite(const std::string& id) const;
    // The track of a URL ("file:///..."); nullptr for none.
    const FakeTrack* trackWithURL(const std::string& url) const;
    // The track's album; an empty one when it has none.
    const FakeAlbum& albumOf(const FakeTrack& track) const;
    // "" for unknown ids.
    std::string artistName(int id) const;
    std::string genreName(int id) const;

    // The albums in the order of a "sort:" word: "album" (the default),
    // "new" (newest first) or "artflow" (artist, year, album).
    const std::vector<const FakeAlbum*>& albums(const std::string& sort) const;
    // The tracks in the order of a "sort:" word: "title" (the default),
    // "tracknum" (track number, then title) or "albumtrack" (album, then track number).
    const std::vector<const FakeTrack*>& tracks(const std::string& sort) const;
    // Artists, genres, playlists and search hits: by the sort form of the name.
    const std::vector<const FakeArtist*>& artists() const;
    const std::vector<const FakeGenre*>& genres() const;
    const std::vector<const FakePlaylist*>& playlists() const;

    // The "textkey" of an album row under a sort: its title's, its
    // artist's under "artflow", none (nil) under "new".
    Value albumTextKey(const FakeAlbum& album, const std::string& sort) const;
    // The keys and values of a track that the tag letters ask for, in the
    // order of the letters (one entry per letter the server knows), typed as
    // the server types them: texts except "duration".
    std::vector<Value::Entry> trackFields(const FakeTrack& track, const std::string& tags) const;
    // The track as an entry of a player's playlist, with the fields a
    // status with covers carries (its album's id only when asked for).
    Value playlistEntry(const FakeTrack& track) const;

private:
    FakeLibraryContent content_;
    std::map<int, size_t> albumAt_, trackAt_, playlistAt_;
    std::map<int, std::string> artistNames_, genreNames_;
    mutable std::map<std::string, std::vector<const FakeAlbum*>> albumOrders_;
    mutable std::map<std::string, std::vector<const FakeTrack*>> trackOrders_;
    mutable std::vector<const FakeArtist*> artistOrder_;
    mutable std::vector<const FakeGenre*> genreOrder_;
    mutable std::vector<const FakePlaylist*> playlistOrder_;
};

}  // namespace hv
