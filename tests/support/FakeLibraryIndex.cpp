/*
 * Keeps one library content and answers from it by id, by sort order and by tag letters. The
 * constructor builds the maps from id to position and to name. The sorted lists are made at the
 * first call that wants them and kept in mutable members, so const methods do write to the object.
 * The pointers handed out lead into content_, or into a shared empty album, so they must not be
 * used after the index is gone. Row texts and sort keys come from FakeLibraryText.
 */
#include "tests/support/FakeLibraryIndex.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "tests/support/FakeLibraryText.h"

namespace hv {

namespace {

// The items ordered by a key made once for each (ties keep the list's order).
template <class Item, class MakeKey>
std::vector<const Item*> orderedBy(const std::vector<Item>& items, MakeKey makeKey) {
    using Key = decltype(makeKey(items.front()));
    // Pairs a key with its item's position, so makeKey runs once per item and not once per
    // comparison. The decltype above is not evaluated, so an empty list is fine.
    std::vector<std::pair<Key, size_t>> keyed;
    keyed.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) keyed.emplace_back(makeKey(items[i]), i);
    // Compares the keys alone; the position is left out because the stable sort already keeps
    // equal keys in list order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Item*> order;
    order.reserve(items.size());
    // Points into the caller's vector, which must outlive the order and not be resized.
    for (const auto& entry : keyed) order.push_back(&items[entry.second]);
    return order;
}

// The order by the sort form of the name, made into `order` when it is not yet.
template <class Item, class Name>
const std::vector<const Item*>& byName(std::vector<const Item*>& order, const std::vector<Item>& items, Name name) {
    // A differing size means "not made yet". This holds because the items never change, and an
    // empty list matches at once.
    if (order.size() != items.size())
        order = orderedBy(items, [&](const Item& item) {
            // The id settles the order of two names with the same sort form.
            return std::make_pair(FakeLibraryText::sortKey(name(item)), item.id);
        });
    return order;
}

// When an id occurs twice, emplace keeps the first position.
template <class Item>
std::map<int, size_t> positionsById(const std::vector<Item>& items) {
    std::map<int, size_t> positions;
    for (size_t i = 0; i < items.size(); ++i) positions.emplace(items[i].id, i);
    return positions;
}

template <class Item>
const Item* lookUp(const std::vector<Item>& items, const std::map<int, size_t>& positions, int id) {
    auto found = positions.find(id);
    return found == positions.end() ? nullptr : &items[found->second];
}

std::string nameOf(const std::map<int, std::string>& names, int id) {
    auto found = names.find(id);
    return found == names.end() ? std::string() : found->second;
}

}  // namespace

// The maps must be built from content_, as the parameter has been moved from by then. This needs
// content_ to be declared before them in the class.
FakeLibraryIndex::FakeLibraryIndex(FakeLibraryContent content)
    : content_(std::move(content)),
      albumAt_(positionsById(content_.albums)),
      trackAt_(positionsById(content_.tracks)),
      playlistAt_(positionsById(content_.playlists)) {
    for (const FakeArtist& artist : content_.artists) artistNames_.emplace(artist.id, artist.name);
    for (const FakeGenre& genre : content_.genres) genreNames_.emplace(genre.id, genre.name);
}

const FakeAlbum* FakeLibraryIndex::album(int id) const { return lookUp(content_.albums, albumAt_, id); }

const FakeTrack* FakeLibraryIndex::track(int id) const { return lookUp(content_.tracks, trackAt_, id); }

const FakePlaylist* FakeLibraryIndex::playlist(int id) const { return lookUp(content_.playlists, playlistAt_, id); }

const FakePlugin* FakeLibraryIndex::plugin(const std::string& command) const {
    for (const FakePlugin& plugin : content_.plugins)
        if (plugin.command == command) return &plugin;
    return nullptr;
}

// Walks down the tree one level per pass. For "2.0" the top level yields the folder "2", since the
// id starts with "2.", and that folder's items yield "2.0". The added dot keeps "2" from claiming
// "20". It ends at an exact match or at a level where nothing fits.
const FakeFavorite* FakeLibraryIndex::favorite(const std::string& id) const {
    const std::vector<FakeFavorite>* level = &content_.favorites;
    while (true) {
        auto found = std::find_if(level->begin(), level->end(), [&](const FakeFavorite& favorite) {
            return id == favorite.id || id.starts_with(favorite.id + ".");
        });
        if (found == level->end()) return nullptr;
        if (found->id == id) return &*found;
        level = &found->items;
    }
}

const FakeTrack* FakeLibraryIndex::trackWithURL(const std::string& url) const {
    auto found = std::find_if(content_.tracks.begin(), content_.tracks.end(),
                              [&](const FakeTrack& track) { return track.url == url; });
    return found == content_.tracks.end() ? nullptr : &*found;
}

const FakeAlbum& FakeLibraryIndex::albumOf(const FakeTrack& track) const {
    // Shared by all tracks without an album, so a reference can be returned; its ids and year are
    // 0 and its texts empty.
    static const FakeAlbum none;
    const FakeAlbum* found = album(track.albumId);
    return found ? *found : none;
}

std::string FakeLibraryIndex::artistName(int id) const { return nameOf(artistNames_, id); }

std::string FakeLibraryIndex::genreName(int id) const { return nameOf(genreNames_, id); }

const std::vector<const FakeAlbum*>& FakeLibraryIndex::albums(const std::string& sort) const {
    // Any other word falls back to the title order, so at most three lists are ever kept.
    const std::string key = sort == "new" || sort == "artflow" ? sort : "album";
    auto known = albumOrders_.find(key);
    if (known != albumOrders_.end()) return known->second;
    std::vector<const FakeAlbum*> order;
    if (key == "new") {
        // The negated time puts the newest first, while equal times still go by rising id.
        order = orderedBy(content_.albums, [](const FakeAlbum& album) { return std::make_pair(-album.added, album.id); });
    } else if (key == "artflow") {
        order = orderedBy(content_.albums, [&](const FakeAlbum& album) {
            return std::make_tuple(FakeLibraryText::sortKey(artistName(album.artistId)), album.year,
                                   FakeLibraryText::sortKey(album.title), album.id);
        });
    } else {
        order = orderedBy(content_.albums, [](const FakeAlbum& album) {
            return std::make_pair(FakeLibraryText::sortKey(album.title), album.id);
        });
    }
    // The reference stays good when another order is added later, because a std::map does not move
    // its elements.
    return albumOrders_[key] = std::move(order);
}

const std::vector<const FakeTrack*>& FakeLibraryIndex::tracks(const std::string& sort) const {
    const std::string key = sort == "tracknum" || sort == "albumtrack" ? sort : "title";
    auto known = trackOrders_.find(key);
    if (known != trackOrders_.end()) return known->second;
    std::vector<const FakeTrack*> order;
    if (key == "tracknum") {
        order = orderedBy(content_.tracks, [](const FakeTrack& track) {
            return std::make_tuple(track.tracknum, FakeLibraryText::sortKey(track.title), track.id);
        });
    } else if (key == "albumtrack") {
        order = orderedBy(content_.tracks, [&](const FakeTrack& track) {
            // The album's id comes before the track number so that two albums with the same title
            // do not mix their tracks.
            return std::make_tuple(FakeLibraryText::sortKey(albumOf(track).title), track.albumId, track.tracknum,
                                   track.id);
        });
    } else {
        order = orderedBy(content_.tracks, [](const FakeTrack& track) {
            return std::make_pair(FakeLibraryText::sortKey(track.title), track.id);
        });
    }
    return trackOrders_[key] = std::move(order);
}

const std::vector<const FakeArtist*>& FakeLibraryIndex::artists() const {
    return byName(artistOrder_, content_.artists, [](const FakeArtist& artist) { return artist.name; });
}

const std::vector<const FakeGenre*>& FakeLibraryIndex::genres() const {
    return byName(genreOrder_, content_.genres, [](const FakeGenre& genre) { return genre.name; });
}

const std::vector<const FakePlaylist*>& FakeLibraryIndex::playlists() const {
    return byName(playlistOrder_, content_.playlists, [](const FakePlaylist& playlist) { return playlist.name; });
}

Value FakeLibraryIndex::albumTextKey(const FakeAlbum& album, const std::string& sort) const {
    if (sort == "new") return Value();
    // Sorts other than "artflow" and "new" use the title, which matches the fallback of albums().
    return FakeLibraryText::textKey(sort == "artflow" ? artistName(album.artistId) : album.title);
}

std::vector<Value::Entry> FakeLibraryIndex::trackFields(const FakeTrack& track, const std::string& tags) const {
    const FakeAlbum& from = albumOf(track);
    bool hasCover = !from.artworkTrackId.empty();
    std::vector<Value::Entry> fields;
    // The letters handled so far: "ala" gives the artist and the album once.
    std::string seen;
    for (char tag : tags) {
        if (seen.find(tag) != std::string::npos) continue;
        seen += tag;
        switch (tag) {
        case 'a': fields.emplace_back("artist", artistName(from.artistId)); break;
        case 'l': fields.emplace_back("album", from.title); break;
        case 'C': fields.emplace_back("compilation", from.compilation ? "1" : "0"); break;
        case 'd': fields.emplace_back("duration", track.duration); break;
        case 'e': fields.emplace_back("album_id", std::to_string(track.albumId)); break;
        case 'g': fields.emplace_back("genre", genreName(from.genreId)); break;
        case 'p': fields.emplace_back("genre_id", std::to_string(from.genreId)); break;
        case 'j': fields.emplace_back("coverart", hasCover ? "1" : "0"); break;
        // Without a cover the key is left out, not sent empty; 'j' still reports "0".
        case 'J':
            if (hasCover) fields.emplace_back("artwork_track_id", from.artworkTrackId);
            break;
        case 'c':
            if (hasCover) fields.emplace_back("coverid", from.artworkTrackId);
            break;
        case 'o': fields.emplace_back("type", track.type); break;
        case 's': fields.emplace_back("artist_id", std::to_string(from.artistId)); break;
        case 't': fields.emplace_back("tracknum", std::to_string(track.tracknum)); break;
        case 'u': fields.emplace_back("url", track.url); break;
        case 'y': fields.emplace_back("year", std::to_string(from.year)); break;
        default: break;
        }
    }
    return fields;
}

Value FakeLibraryIndex::playlistEntry(const FakeTrack& track) const {
    // "id" and "title" have no tag letter in trackFields(), so they are set here, with the id as a
    // number.
    Value entry = Value::dictionary({{"id", track.id}, {"title", track.title}});
    for (auto& [key, value] : trackFields(track, "aldejJuo")) entry.setObject(value, key);
    entry.setObject("0", "remote");
    return entry;
}

}  // namespace hv
