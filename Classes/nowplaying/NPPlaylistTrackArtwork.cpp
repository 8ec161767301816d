/*
 * Chooses the cover shown for a track and tells whether a cover that has just arrived belongs to
 * it. A numeric album id is preferred; an artwork address is tried only without one, and a track
 * that gives neither gets the placeholder.
 */
#include "NPPlaylistTrackArtwork.h"

#include "Classes/cells/SBCellBase.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/values/NSDictionaryHovra.h"

namespace hv {

namespace {

bool hasWebScheme(const std::string& address) {
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string NPPlaylistTrackArtwork::absoluteArtworkAddress(const std::string& artworkUrl) {
    if (hasWebScheme(artworkUrl)) return artworkUrl;
    return SBCellBase::resolvedOnServer(artworkUrl);
}

std::shared_ptr<Image> NPPlaylistTrackArtwork::imageForTrack(const Value& track) {
    if (!track.isDictionary()) return HVAlbums::coverImage();
    if (Value albumId = numericalForKey(track, "album_id")) return HVAlbums::getArtworkWithID(albumId);
    Value url = stringForKey(track, "artwork_url");
    if (url && !url.str().empty()) {
        std::string address = absoluteArtworkAddress(url.string());
        // An address that could not be made absolute comes back empty and falls through to the
        // placeholder.
        if (!address.empty()) return HVAlbums::getArtworkWithIDorURL(Value(address), true);
    }
    return HVAlbums::coverImage();
}

bool NPPlaylistTrackArtwork::announcementMatches(const Value& track, int row, const Value& id) {
    if (!track.isDictionary()) return false;
    if (row == -1) {
        Value url = stringForKey(track, "artwork_url");
        std::string address = id.isString() ? id.string() : id.description();
        // The announced address is absolute while the track may hold only a path, so the ends are
        // compared: an id ending in "/a/cover.jpg" matches a track holding "/a/cover.jpg".
        return url && !url.str().empty() && endsWith(address, url.string());
    }
    int albumId = id.intValue();
    return albumId != 0 && numericalForKey(track, "album_id").intValue() == albumId;
}

}  // namespace hv
