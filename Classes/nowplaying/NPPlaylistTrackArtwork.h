#pragma once

#include <memory>

#include "Platform/Foundation/Value.h"

namespace hv {

class Image;

// The cover of a playlist track, for every view listing the playlist: by
// its "album_id", else by its "artwork_url" (a path made absolute against
// the current server), else the placeholder; and whether an arriving cover
// belongs to a track. Main thread only.
class NPPlaylistTrackArtwork {
public:
    // The cached cover, or the placeholder while one is fetched.
    static std::shared_ptr<Image> imageForTrack(const Value& track);
    // A cover announced for (row, id): row -1 is one fetched by address (the
    // id), which matches a track whose "artwork_url" ends it; any other row
    // is an album's, which matches the track's "album_id" (0 matches none).
    static bool announcementMatches(const Value& track, int row, const Value& id);
    // An "artwork_url" as an address: one with a web scheme unchanged, a
    // path against the current server's base address.
    static std::string absoluteArtworkAddress(const std::string& artworkUrl);
};

}  // namespace hv
