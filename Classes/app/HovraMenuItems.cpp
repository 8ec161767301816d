/*
 * Enters the program's own menu entries into HVMenu, and takes them out again, from one fixed
 * table. A mask picks rows by flag, isPresent drops those that don't apply at the moment, and
 * menuItemOf turns each remaining row into the dictionary that HVMenu receives. The user's web
 * bookmarks are read from the application state and follow one particular row. Log-ins, current
 * player and stored settings are looked up at each call, so the same mask can give different
 * entries later.
 */
#include "Classes/Twitter/TwitterLoginViewController.h"
#include "HovraMenuItems.h"

#include <vector>

#include "Classes/Facebook/HVFacebook.h"
#include "Classes/Twitter/TwitterManager.h"
#include "Classes/library/HVMenu.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Image/Image.h"

namespace hv {

namespace {

// When an entry is in the tree at all.
enum class Presence {
    Always,
    // The bit-rate limit concerns the device's own player alone.
    LocalPlayer,
    // While a Facebook log-in has switched Facebook on.
    FacebookEnabled,
    // While Twitter is enabled; a stored log-in is restored first.
    TwitterEnabled,
};

// Rows are filled in by position, so a new field belongs at the end. A row that sets a late field
// must also spell out those before it: "hovraappgallery" gives Presence::Always and true only to
// reach its iconImage.
struct OwnEntry {
    // Several rows can share a flag and are then chosen together, as "settings" and
    // "advancedSettings" are.
    int flag;
    const char* id;
    // The id of the entry this one sits under, which may be another row of the table or a node
    // from elsewhere, such as "myMusic".
    const char* node;
    const char* screenClass;  // nullptr for a node
    const char* classCMD;     // nullptr for none
    const char* token;        // nullptr: the text as it stands
    const char* text;
    int weight;
    // Asked only when entering; removal does not look at it.
    Presence presence = Presence::Always;
    // When false, the entry stays although its group is removed: removing Settings takes out
    // "settings" but leaves "advancedSettings".
    bool removedByFlag = true;
    const char* iconImage = nullptr;  // a picture of the program's own
    // The state key that puts the entry on "home" with homeWeight instead.
    const char* onHomeKey = nullptr;
    // Used only while the state under onHomeKey is true; otherwise weight applies.
    int homeWeight = 0;
};

using Own = HovraMenuItems;

// In the order they are entered.
const std::vector<OwnEntry>& ownEntries() {
    // Built at the first call and never destroyed, so the reference stays valid until the program
    // ends. Where a parent is itself in the table, it stands before its children, as
    // "settingsPlayer" does before "bitrateSettings"; keep to that when adding rows, because they
    // are entered in this order.
    static const auto* entries = new std::vector<OwnEntry>{
        {Own::Settings, "settings", "home", nullptr, nullptr, "SETTINGS", "Settings", 900},
        {Own::Settings, "advancedSettings", "settings", nullptr, nullptr, "ADVANCED_SETTINGS", "Advanced Settings", 900,
         Presence::Always, false},
        {Own::Extras, "extras", "home", nullptr, nullptr, "EXTRAS", "Extras", 800},
        // The desktop always runs many programs at once: the browser opens
        // without a start page of its own.
        {Own::Extras, "hovrabrowser", "extras", "BVWebView", nullptr, nullptr, "Web Browser", 102},
        {Own::PlayerSettings, "settingsPlayer", "settings", nullptr, nullptr, "PLAYER_SETTINGS", "Player Settings", 36},
        {Own::PlayerSettings, "bitrateSettings", "settingsPlayer", "BVSPlaybackSettings", nullptr, "SETUP_MAXBITRATE",
         "Bitrate Limiting", 0, Presence::LocalPlayer},
        {Own::AudioSettings, "settingsAudio", "settingsPlayer", nullptr, nullptr, "AUDIO_SETTINGS", "Audio", 65,
         Presence::Always, false},
        {Own::HovraSettings, "HovraSettings", "settings", "BVSettings", nullptr, nullptr, "Hovra Settings", 1},
        {Own::Apps, "hovraappgallery", "opmlappgallery", nullptr, nullptr, nullptr, "Hovra Apps", 1, Presence::Always,
         true, "hovraapp_icon.png"},
        {Own::Apps, "twittersetup", "hovraappgallery", "TwitterLoginViewController", nullptr, nullptr, "Twitter Setup",
         1},
        {Own::Apps, "hovratwitter", "opmlmyapps", "TimelineViewController", nullptr, nullptr, "Twitter", 0,
         Presence::TwitterEnabled, true, "twitter_icon.png", TwitterLoginViewController::kOnHomeKey, 46},
        {Own::Apps, "facebooksetup", "hovraappgallery", "FBLoginViewController", nullptr, nullptr, "Facebook Setup", 2},
        {Own::Apps, "opmlfacebook", "opmlmyapps", "FBWebsiteView", nullptr, nullptr, "Facebook", 0,
         Presence::FacebookEnabled, true, "hovrafacebook_icon.png", HVFacebook::kOnHomeKey, 47},
        {Own::Apps, "bookmarkssetup", "hovraappgallery", "HVBookmarkSelector", nullptr, nullptr, "WebApps Setup", 10},
        {Own::Help, "HovraHelp", "home", "BVHelp", nullptr, "HELP", "Help", 1000},
        {Own::Albums, "myMusicAlbums", "myMusic", "BVAlbumsPad", nullptr, "ALBUMS", "Albums", 20},
        {Own::Artists, "myMusicArtists", "myMusic", "BVArtists", nullptr, "ARTISTS", "Artists", 10},
        {Own::Genres, "myMusicGenres", "myMusic", "BVGenres", nullptr, "GENRES", "Genres", 30},
        {Own::Playlists, "myMusicPlaylists", "myMusic", "BVPlaylists", nullptr, "PLAYLISTS", "Playlists", 80},
        {Own::NewMusic, "myMusicNewMusic", "myMusic", "BVNewMusicPad", nullptr, "BROWSE_NEW_MUSIC", "New Music", 50},
        {Own::MusicFolder, "myMusicMusicFolder", "myMusic", "BVMusicFolder", nullptr, "BROWSE_MUSIC_FOLDER",
         "Music Folder", 70},
        {Own::Radios, "iradios", "home", "BVRadios", nullptr, nullptr, "Radios", 30},
        {Own::Podcasts, "podcast", "home", "BVXML", "podcast", "PLUGIN_PODCAST", "Podcasts", 45},
        {Own::Favorites, "favorites", "home", "BVFavorites", nullptr, nullptr, "Favorites", 40},
    };
    return *entries;
}

bool isPresent(const OwnEntry& own) {
    switch (own.presence) {
        case Presence::Always:
            return true;
        case Presence::LocalPlayer: {
            // Without a current player the entry is left out, just as with a remote one.
            HVPlayer* player = HVPlayer::currentPlayer();
            return player && player->isMyself();
        }
        case Presence::FacebookEnabled:
            return HVFacebook::isEnabled();
        case Presence::TwitterEnabled:
            // The test comes first so that no log-in is attempted while Twitter is disabled.
            if (!TwitterManager::isEnabled()) return false;
            TwitterManager::getInstance()->doAutoLoginIfNecessary();
            return true;
    }
    // Every enumerator returns inside the switch, so this serves only a value outside the enum.
    return false;
}

Value imageValue(const char* name) {
    std::shared_ptr<Image> image = Image::imageNamed(name);
    return image ? Value::object(image) : Value();
}

Value menuItemOf(const OwnEntry& own, const Value& original) {
    // A row with a token takes its text from the string table, with its own text as the default.
    Value text(own.token ? StringTable::text(own.token, own.text) : std::string(own.text));
    Value weight(own.weight);
    // Favorites alone takes over the original entry's text and weight, each independently. An
    // original with the text "Starred" but no weight gives "Starred" with the table's weight of
    // 40.
    if (own.flag == Own::Favorites && original.isDictionary()) {
        if (Value theirs = original.objectForKey("text")) text = theirs;
        if (Value theirs = original.objectForKey("weight")) weight = theirs;
    }
    const char* node = own.node;
    // Comes after the weight is otherwise settled, so that the home weight wins. "hovratwitter"
    // normally sits under "opmlmyapps" with weight 0; with its state key true it moves to "home"
    // with 46.
    if (own.onHomeKey && AppState::get(own.onHomeKey).boolValue()) {
        node = "home";
        weight = Value(own.homeWeight);
    }
    Value item = Value::dictionary({{"id", own.id},
                                    {"node", node},
                                    {"text", text},
                                    {"weight", weight},
                                    {"HovraItemType", int(MenuItemOwn)}});
    // An item gets either a class to open or the node mark, never both.
    if (own.screenClass) {
        item.setObject(own.screenClass, "class");
    } else {
        item.setObject("1", "isANode");
    }
    if (own.classCMD) item.setObject(own.classCMD, "classCMD");
    if (own.iconImage) item.setObject(imageValue(own.iconImage), "icon");
    return item;
}

// The web bookmarks the user put among "My Apps", numbered in their order.
void enterWebBookmarks() {
    Value bookmarks = AppState::get("webBookmarks");
    if (!bookmarks.isArray()) return;
    // Counts only the bookmarks entered, so the numbers have no gaps. If the first and third of
    // three qualify, they become "hvwebapp0" with weight 900 and "hvwebapp1" with 901. An id
    // therefore belongs to a position, not to a particular bookmark.
    int taken = 0;
    for (const Value& bookmark : bookmarks.items()) {
        // A bookmark needs a string as its url, since that becomes the item's classCMD below.
        if (!bookmark.isDictionary() || !bookmark["inMyApps"].boolValue() || !bookmark["url"].isString()) continue;
        Value icon = bookmark["iconUrl"].isString() ? bookmark["iconUrl"] : imageValue("icon_webapp.png");
        Value item = Value::dictionary({{"id", "hvwebapp" + std::to_string(taken)},
                                        {"node", "opmlmyapps"},
                                        {"text", bookmark["title"]},
                                        {"weight", 900 + taken},
                                        {"HovraItemType", int(MenuItemOwn)},
                                        {"class", "BVWebView"},
                                        {"classCMD", bookmark["url"]},
                                        {"icon", icon}});
        HVMenu::addMenuItem(item, true);
        ++taken;
    }
}

}  // namespace

void HovraMenuItems::initHovraMenuItems(int mask, const Value& original) {
    for (const OwnEntry& own : ownEntries()) {
        // The flag is tested first because isPresent can set off a Twitter log-in, which must not
        // happen for a group nobody asked for.
        if (!(mask & own.flag) || !isPresent(own)) continue;
        HVMenu::addMenuItem(menuItemOf(own, original), true);
        // The bookmarks have no rows of their own, so they come in with the Apps flag, right after
        // their setup entry. Making a std::string compares the characters and not the pointers.
        if (std::string(own.id) == "bookmarkssetup") enterWebBookmarks();
    }
}

// Goes by id and does not ask isPresent, so an entry is still taken out when its condition has
// ended since it was entered, for example after Twitter was disabled.
void HovraMenuItems::removeHovraMenuItems(int mask) {
    for (const OwnEntry& own : ownEntries())
        if ((mask & own.flag) && own.removedByFlag) HVMenu::removeMenuItem(Value::dictionary({{"id", own.id}}), true);
}

Registration HovraMenuItems::installAsMenuItemsHook() {
    // A static object, because install receives only its address; repeated calls install the same
    // one.
    static HovraMenuItems entries;
    return OwnMenuEntries::install(&entries);
}

}  // namespace hv
