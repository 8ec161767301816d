/*
 * Enters a fixed table of menu entries into HVMenu, or takes them out, as chosen by the bits of a
 * mask. Both directions walk the same table, and an entry is taken out by the id it was entered
 * with. On entering, each chosen row passes a check for the current player and is turned into a
 * dictionary for the menu tree.
 */
#include "HovraMenuItems.h"

#include <vector>

#include "Classes/library/HVMenu.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/shell/state/StringTable.h"

namespace hv {

namespace {

// Rows may share a flag: PlayerSettings brings in both the "settingsPlayer" node and the
// "bitrateSettings" screen that hangs under it.
struct OwnEntry {
    int flag;
    const char* id;
    const char* node;
    const char* screenClass;  // nullptr for a node
    const char* classCMD;     // nullptr for none
    const char* token;        // nullptr: the text as it stands
    const char* text;
    int weight;
};

// In the order they are entered.
const std::vector<OwnEntry>& ownEntries() {
    // Allocated once and never freed, so the table is still there for code that runs while statics
    // are destroyed. A parent row stands before its child.
    static const auto* entries = new std::vector<OwnEntry>{
        {HovraMenuItems::PlayerSettings, "settingsPlayer", "settings", nullptr, nullptr, "PLAYER_SETTINGS",
         "Player Settings", 36},
        {HovraMenuItems::PlayerSettings, "bitrateSettings", "settingsPlayer", "BVSPlaybackSettings", nullptr,
         "SETUP_MAXBITRATE", "Bitrate Limiting", 0},
        {HovraMenuItems::Albums, "myMusicAlbums", "myMusic", "BVAlbumsPad", nullptr, "ALBUMS", "Albums", 20},
        {HovraMenuItems::Artists, "myMusicArtists", "myMusic", "BVArtists", nullptr, "ARTISTS", "Artists", 10},
        {HovraMenuItems::Genres, "myMusicGenres", "myMusic", "BVGenres", nullptr, "GENRES", "Genres", 30},
        {HovraMenuItems::Playlists, "myMusicPlaylists", "myMusic", "BVPlaylists", nullptr, "PLAYLISTS", "Playlists",
         80},
        {HovraMenuItems::NewMusic, "myMusicNewMusic", "myMusic", "BVNewMusicPad", nullptr, "BROWSE_NEW_MUSIC",
         "New Music", 50},
        {HovraMenuItems::MusicFolder, "myMusicMusicFolder", "myMusic", "BVMusicFolder", nullptr,
         "BROWSE_MUSIC_FOLDER", "Music Folder", 70},
        {HovraMenuItems::Radios, "iradios", "home", "BVRadios", nullptr, nullptr, "Radios", 30},
        {HovraMenuItems::Podcasts, "podcast", "home", "BVXML", "podcast", "PLUGIN_PODCAST", "Podcasts", 45},
        {HovraMenuItems::Favorites, "favorites", "home", "BVFavorites", nullptr, nullptr, "Favorites", 40},
    };
    return *entries;
}

// The bit-rate limit concerns the device's own player alone.
bool applies(const OwnEntry& own) {
    if (std::string(own.id) != "bitrateSettings") return true;
    HVPlayer* player = HVPlayer::currentPlayer();
    // Without a current player the row is left out too.
    return player && player->isMyself();
}

Value menuItemOf(const OwnEntry& own, const Value& original) {
    Value text(own.token ? StringTable::text(own.token, own.text) : std::string(own.text));
    Value weight(own.weight);
    // Only Favorites takes over from the server's entry, and text and weight do so separately: an
    // original with weight 55 and no text gives "Favorites" at 55 instead of 40.
    if (own.flag == HovraMenuItems::Favorites && original.isDictionary()) {
        if (Value theirs = original.objectForKey("text")) text = theirs;
        if (Value theirs = original.objectForKey("weight")) weight = theirs;
    }
    Value item = Value::dictionary({{"id", own.id},
                                    {"node", own.node},
                                    {"text", text},
                                    {"weight", weight},
                                    {"HovraItemType", int(MenuItemOwn)}});
    if (own.screenClass) {
        item.setObject(own.screenClass, "class");
    } else {
        item.setObject("1", "isANode");
    }
    if (own.classCMD) item.setObject(own.classCMD, "classCMD");
    return item;
}

}  // namespace

void HovraMenuItems::initHovraMenuItems(int mask, const Value& original) {
    for (const OwnEntry& own : ownEntries())
        if ((mask & own.flag) && applies(own)) HVMenu::addMenuItem(menuItemOf(own, original), true);
}

void HovraMenuItems::removeHovraMenuItems(int mask) {
    // Does not ask applies(): an entry made while the own player was current must still go after
    // another player became current.
    for (const OwnEntry& own : ownEntries())
        if (mask & own.flag) HVMenu::removeMenuItem(Value::dictionary({{"id", own.id}}), true);
}

Registration HovraMenuItems::installAsMenuItemsHook() {
    // Static, because the installed pointer is used after this method has returned.
    static HovraMenuItems entries;
    return OwnMenuEntries::install(&entries);
}

}  // namespace hv
