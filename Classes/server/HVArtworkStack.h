#pragma once

#include "Platform/Foundation/Value.h"

namespace hv {

// One queued artwork request: the album's artwork track id (nil for an image
// given by URL), the album id or image URL the image is cached and announced
// under, the album's row in the album list (0 for a request made on demand,
// -1 for an image URL), and whether to fetch the image unscaled. The album
// artwork queue makes it on the main thread and hands it to an artwork
// loader, whose thread only reads it: it does not change once queued.
struct HVArtworkStack {
    Value artId;
    Value albumId;
    int row = 0;
    bool dontScale = false;
};

}  // namespace hv
