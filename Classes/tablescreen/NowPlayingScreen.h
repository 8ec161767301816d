#pragma once

#include <string>

namespace hv {

class HVPlayer;
class NavigationController;

// What the list screens ask of the now-playing controller: the screen saver
// after a play action, the page it shows, whether now playing shows in a navigation
// controller, and the player its controls act on. The now-playing
// controller answers it; a controller that does not is never asked.
class NowPlayingScreen {
public:
    virtual ~NowPlayingScreen() = default;
    virtual void presentScreenSaver() = 0;
    virtual bool isVisible4NavigationController(NavigationController& navigation) = 0;
    // The current player, or its group's master when the controls act on groups.
    virtual HVPlayer* mainPlayer() = 0;
    // Turns to the page of that name ("Now Playing", "Playlist"); a
    // controller without pages stays where it is.
    virtual void goToPage(const std::string&) {}
};

}  // namespace hv
