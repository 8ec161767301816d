#pragma once

#include <memory>
#include <string>

#include "BVContextMenu.h"

namespace hv {

// The context menu of a track of the current playlist: the server's menu
// for it, with entries of our own merged in: "Share this...", the
// encyclopedia look-up, global searches for its title, artist and album,
// and the album review, album credits and artist biography where the
// server knows those texts.
// Main thread only.
class BVPlaylistItemContextMenu : public BVContextMenu {
public:
    static std::shared_ptr<BVPlaylistItemContextMenu> initWithTitle(const Value& title, const std::string& itemTitle,
                                                                    const Value& command, const Value& windowFields,
                                                                    const Value& context, const Value& track);

    // The entries of our own for the track, in their order.
    static Value trackEntries(const Value& track);
};

}  // namespace hv
