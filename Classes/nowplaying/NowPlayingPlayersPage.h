#pragma once

namespace hv {

// What the now-playing panel asks of its players page. Main thread only.
class NowPlayingPlayersPage {
public:
    virtual ~NowPlayingPlayersPage() = default;
    // The players or their texts changed: redraw the list when it is loaded.
    virtual void reloadPlayers() {}
};

}  // namespace hv
