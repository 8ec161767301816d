/*
 * Builds a fixed dictionary from server icon paths to resource image names on the first call,
 * keeps it for the life of the program and hands each caller a copy.
 */
#include "ReplacementImages.h"

namespace hv {

Value ReplacementImages::table() {
    // Two paths may share one image: the toptracks and toplist icons both map to
    // spotify_toplist.png.
    static const Value* images = new Value(Value::dictionary({
        {"spotify/search.png", "spotify_search.png"},
        {"spotify/whatsnew.png", "spotify_whatsnew.png"},
        {"spotify/starred.png", "spotify_starred.png"},
        {"spotify/account.png", "spotify_account.png"},
        {"spotify/toptracks.png", "spotify_toplist.png"},
        {"spotify/toplist.png", "spotify_toplist.png"},
        {"spotify/playlist.png", "spotify_playlist.png"},
        {"spotify/playlist-collab.png", "spotify_playlist-collab.png"},
        {"spotify/artist.png", "spotify_artist.png"},
        {"spotify/album-white.png", "spotify_album.png"},
        {"spotify/inbox.png", "spotify_inbox.png"},
    }));
    return images->copy();
}

}  // namespace hv
