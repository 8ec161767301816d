#pragma once

#include <memory>

namespace hv {

class NowPlayingViewController;

// What the now-playing panel asks of its players page. Main thread only.
class NowPlayingPlayersPage {
public:
    virtual ~NowPlayingPlayersPage() = default;
    // The players or their texts changed: redraw the list when it is loaded.
    virtual void reloadPlayers() {}
    // The panel that made the page: its sync source and level display.
    virtual void setNowPlayingController(std::weak_ptr<NowPlayingViewController>) {}
};

}  // namespace hv
