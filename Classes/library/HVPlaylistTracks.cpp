/*
 * Queries a saved playlist's tracks and goes on to sortList only when takeRowsWithID returns true
 * for the reply.
 */
#include "Classes/library/HVPlaylistTracks.h"

namespace hv {

Value HVPlaylistTracks::cmdLoadDict() const {
    return Value::dictionary(
        {{"cmd", Value::array({"playlists", "tracks"})}, {"params", Value::dictionary({{"tags", "altesdK"}})}});
}

void HVPlaylistTracks::popList(const Value& reply) {
    if (takeRowsWithID(reply)) sortList();
}

}  // namespace hv
