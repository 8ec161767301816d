#pragma once

#include "Platform/Foundation/Value.h"

namespace hv {

// What the now-playing panel tells its current-playlist page as the current
// player's state changes. Every call is optional. Main thread only.
class NowPlayingPlaylistPage {
public:
    virtual ~NowPlayingPlaylistPage() = default;
    // The row of the playing track (0-based index in the playlist).
    virtual void updateCurrentTrack(int) {}
    // The playlist may have changed: its server timestamp and track count.
    virtual void checkPlaylistWithTimestamp(double, int) {}
    // The current track's dictionary (nil without a track).
    virtual void popCurrentTrack(const Value&) {}
    // Brings the current track back into view (after a skip).
    virtual void scrollHome() {}
    virtual void suspend() {}
    virtual void wakeup() {}
};

}  // namespace hv
