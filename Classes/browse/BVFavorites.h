#pragma once

#include <memory>
#include <string>

#include "BVTracksMenu.h"

namespace hv {

// The server's favourites as a track menu of the home menu: its parent item
// plays, adds or inserts the whole list with the favourites' own commands,
// never shuffled, and every level a favourite opens is a track menu too.
// When the program has edited the current server's favourites, the list is
// loaded again (at once in view, else when it next shows), so the screen
// shows them as they now are.
class BVFavorites : public BVTracksMenu {
public:
    // The command given is ignored: the screen lists the favourites.
    static std::shared_ptr<BVFavorites> initWithRootTitle(const std::string& title, const Value& command);
    // "Favorites" with the whole-list actions "play", "add" and "add-hold".
    static Value buildParent();

    bool usePlayShuffled() const override { return false; }
    bool isPlaylist(const Value& action, const Value& item) const override;
    void notifyFavoritesChanged(const Notification& notification) override;

private:
    Registration favoritesChanges_ = HVServer::registerServerNotifier(this, HVServer::EventFavoritesChanged);
};

}  // namespace hv
