/*
 * The playlist catalogue is shown through the general catalogue screen, which takes its names,
 * cell and list functions from one static spec. A tap pushes a track screen whose criterion is the
 * row's playlist id. The context menu is the server's, with a delete row of our own added, and
 * falls back to the base class's menu where the server cannot give one.
 */
#include "BVPlaylists.h"

#include "BVContextMenu.h"
#include "BVPlaylistsTracks.h"
#include "Classes/library/HVPlaylists.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/UI/NavigationController.h"

namespace hv {

namespace {

constexpr int kSortServerOrder = 0x200000;
constexpr int kRefreshInPlace = 2;

const CatalogueScreenSpec& playlistsSpec() {
    static const CatalogueScreenSpec spec{"PLAYLISTS",   "Playlists",
                                          37.0,          "PlaylistCell",
                                          "playlist",    "playlist_id",
                                          &HVPlaylists::playlistsMaster, &HVPlaylists::releaseMaster,
                                          &HVPlaylists::catalogue};
    return spec;
}

// The menu row that deletes the playlist of the item.
Value playlistsDeleteRow(const Value& item, const Value& itemName) {
    Value params = Value::dictionary({{"menu", "track"}, {"menu_all", "1"}, {"isContextMenu", "1"}});
    // The item's fields go along because the three fixed parameters do not say which playlist is
    // meant.
    params.addEntriesFromDictionary(item);
    std::string text = StringTable::text("JIVE_DELETE_PLAYLIST", "Delete Playlist\n%@");
    // A playlist named "Road trip" gives "Delete Playlist", a line break and "Road trip". A
    // translation without "%@" is used as it stands, without the name.
    if (size_t at = text.find("%@"); at != std::string::npos) text.replace(at, 2, itemName.stringValue());
    Value go = Value::dictionary({{"cmd", Value::array({"jiveplaylists", "delete"})}, {"params", params}});
    return Value::dictionary({{"text", text}, {"actions", Value::dictionary({{"go", go}})}});
}

}  // namespace

BVPlaylists::BVPlaylists(const std::string& title, const Value&) : BVCatalogueScreen(playlistsSpec(), title) {}

// Playlists change on the server while the screen is hidden.
void BVPlaylists::viewWillAppear(bool animated) {
    // The flag is set at the end of the first showing, so refreshing begins with the second one,
    // and then only if there is a list.
    if (shownBefore_ && list()) list()->refreshList(kRefreshInPlace);
    BVCatalogueScreen::viewWillAppear(animated);
    shownBefore_ = true;
}

void BVPlaylists::didSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    Value row = rowAt(path);
    Value identifier = row.objectForKey("id");
    // A row without a usable id has nothing to open, and without a navigation controller there is
    // nowhere to push the screen.
    if (!identifier || identifier.isNull() || !navigationController()) return;
    auto tracks = std::make_shared<BVPlaylistsTracks>(nameOf(row), Value::dictionary({{"playlist_id", identifier}}),
                                                      kSortServerOrder);
    navigationController()->pushViewController(tracks, true);
}

void BVPlaylists::createContextMenu(const Value& item, const Value& itemType, const Value& itemName,
                                    const std::optional<IndexPath>& path) {
    HVServer* server = HVServer::currentServer();
    if (!itemType || !server || !server->canContextMenu())
        return BVCatalogueScreen::createContextMenu(item, itemType, itemName, path);
    std::shared_ptr<BVContextMenu> menu = BVContextMenu::initMenuWithTitle(levelTitle(item), itemType, item);
    // The delete row needs a filled item, since its fields become the command's parameters. It is
    // also withheld while party mode blocks playing.
    if (item.isDictionary() && item.count() > 0 && !BVSPartyMode::blockPlay())
        menu->addCustomItems(Value::array({playlistsDeleteRow(item, itemName)}));
    showContextMenu(menu, path);
}

}  // namespace hv
