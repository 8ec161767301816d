/*
 * Builds the favourites screen from a fixed items request and a parent item whose three actions
 * send whole-list commands, and has it reload when the server that changed is the current one.
 */
#include "BVFavorites.h"

namespace hv {

std::shared_ptr<BVFavorites> BVFavorites::initWithRootTitle(const std::string& title, const Value&) {
    Value command = Value::dictionary(
        {{"cmd", Value::array({"favorites", "items"})}, {"params", Value::dictionary({{"menu", "favorites"}})}});
    return BVTracksMenu::initWithTitle<BVFavorites>(title, command, Value(), buildParent());
}

Value BVFavorites::buildParent() {
    Value actions = Value::dictionary();
    // The pairs map menu action names to server verbs: "add-hold" becomes favorites playlist
    // insert.
    for (const auto& [name, verb] : {std::pair{"play", "play"}, std::pair{"add", "add"}, std::pair{"add-hold", "insert"}})
        actions.setObject(Value::dictionary({{"cmd", Value::array({"favorites", "playlist", verb})}, {"player", 0}}),
                          name);
    return Value::dictionary(
        {{"text", "Favorites"}, {"params", Value::dictionary({{"item_id", "0"}})}, {"actions", actions}});
}

void BVFavorites::notifyFavoritesChanged(const Notification& notification) {
    // A notice from another server leaves the list as it is.
    if (notification.objectAs<HVServer>() == HVServer::currentServer()) reloadWhenShown();
}

// Every level a favourite opens is a list of tracks.
bool BVFavorites::isPlaylist(const Value&, const Value&) const { return true; }

}  // namespace hv
