#pragma once

#include <memory>
#include <string>

namespace hv {

class DrawableImage;

// What the now-playing panel tells the screen that borrows its content (the
// screen saver) after it has updated its own view. Every call is optional:
// the defaults ignore it. Mode, title, album and artist reach the borrower
// through the views it lends the panel instead. Main thread only.
class HVNowPlayingDelegate {
public:
    virtual ~HVNowPlayingDelegate() = default;
    virtual void update_volume(float) {}
    virtual void update_artwork(const std::shared_ptr<DrawableImage>&) {}
    virtual void update_player_name(const std::string&) {}
    virtual void update_use_rating(bool) {}
    virtual void update_rating(float) {}
    virtual void update_tracks_string(const std::string&) {}
    virtual void update_elapsed(int) {}
    virtual void update_duration(int) {}
    // "none", "song", "playlist" or "custom".
    virtual void update_repeat_state(const std::string&) {}
    // "none", "songs", "albums" or "custom".
    virtual void update_shuffle_state(const std::string&) {}
    virtual void update_repeat_custom_image(const std::shared_ptr<DrawableImage>&) {}
    virtual void update_shuffle_custom_image(const std::shared_ptr<DrawableImage>&) {}
};

}  // namespace hv
