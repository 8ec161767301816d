#pragma once

namespace hv {

struct Notification;

// What a view following the current-playlist page hears: a merged page,
// a merged current track or a cleared playlist ("HovraPlaylistChanged"), and
// a new current-track index ("HovraPlaylistTrackChange"). Both do nothing
// unless overridden. Main thread only.
class NPUIPlaylistListener {
public:
    virtual ~NPUIPlaylistListener() = default;
    virtual void notifyPlaylistChange(const Notification&) {}
    virtual void notifyCurrentTrackChanged(const Notification&) {}
};

}  // namespace hv
