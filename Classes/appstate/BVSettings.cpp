/*
 * Holds the general settings rows and turns stored values and defaults into notifications, so code
 * that reacts to a setting has one thing to observe. At launch notifyAllSettingsKeys announces
 * what is stored, then setDefaults registers and announces the defaults, those of party mode and
 * the playback caps included. Both end in executeSettingsKey, which posts the key and an integer
 * but stores nothing. The general rows live in one static vector, which setDefaultTexts edits in
 * place and general returns by reference.
 */
#include "BVSettings.h"

#include "AppState.h"
#include "BVSPartyMode.h"
#include "Classes/values/SharedNames.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Storage/UserDefaults.h"
#include "StringTable.h"

namespace hv {

namespace {

constexpr const char* kEnableAudioToken = "ENABLE_AUDIO";
constexpr const char* kEnableAudioText = "Enable Playback";

// A row whose text and help are the localised English.
SettingsRow row(const char* text, const char* help, const char* key, std::optional<int> defaultValue = std::nullopt) {
    // An empty help text is passed on as it is instead of being looked up. Its first character is
    // read unconditionally, so help must not be null.
    return SettingsRow{StringTable::text(text, text), help[0] ? StringTable::text(help, help) : "", key, defaultValue,
                       false};
}

std::vector<SettingsRow> makeGeneralSettings() {
    // A row without a default, such as "preventSleep", is skipped by setDefaults, which neither
    // registers nor announces it. "enablePlayback", "autoNowPlaying" and "playNext" pass 1 and so
    // start switched on.
    std::vector<SettingsRow> rows = {
        row("Prevent Sleep Mode",
            "When set to ON, Hovra will keep the iPhone from going to Sleep Mode, that is, it will not autolock and "
            "turn on the screen saver.",
            "preventSleep"),
        row("Preserve Connection",
            "When set to ON, Hovra will keep the server connection open while going into Sleep Mode. Note that this "
            "will consume power while Hovra is running and will affect your battery life.\nAlso note: If you are "
            "playing music on your iPhone/iPod in the background while the device goes into sleep mode, the "
            "connection will no longer be held as soon as the music ends.",
            "keepConnection"),
        row(kEnableAudioText, "When set to ON, Hovra will Act as a Player on your Squeezebox Server.", "enablePlayback", 1),
        row("Don't Group Controls",
            "When set to ON, the main volume and power controls and the information displayed on playback status on "
            "the NowPlaying screen will only act on and refer to the current player, even when this player is a "
            "member of a synchronization group. By default, Hovra's main controls will act on the whole group.",
            "noSyncControl"),
        row("NowPlaying on Play",
            "When set to ON, Hovra will automatically switch to the NowPlaying screen when selecting PLAY on an "
            "item. This has no effect when adding tracks to the playlist",
            "autoNowPlaying", 1),
        row("Use Real PlayNext",
            "By default, for a 'Play Next' command Squeezebox Server will just insert a track after the currently "
            "playing/selected one into the current playlist. With 'Use Play Next' enabled, Hovra will also start "
            "playback if the current player is paused or off while you issue this command. If the player is "
            "actually playing, the behavior is unchanged and the player will keep playing the current track.",
            "playNext", 1),
        row("Sort Albums by Name",
            "Set this to ON, if you want to sort lower level Albums views by Album name. By default, Hovra will sort "
            "lower level Albums views by \"Year, Album\". This does not apply to the top level \"Albums\", \"New "
            "Music\" and \"Artists->All Albums\" views but only to e.g. the albums for an Artist.",
            "albumsortAlbum"),
        row("Inhibit Pushout",
            "If set to ON, Hovra will never skip a level in the browsing hierarchy. By default, Hovra will push out "
            "of album and artist levels that only contain a single element by automatically opening that element",
            "inhibitPushout"),
        row("Connect Last Server",
            "If set to ON, Hovra will try to connect to the Music Source that was used with Hovra the last time. By "
            "default, Hovra will try to connect to the PLAYER that was used with Hovra the last time and switch to a "
            "different Music Source if the player has since moved.",
            "connectLastServer"),
        row("Use English Wikipedia",
            "If set to ON, Hovra will always use the English Wikipedia for Wikipedia lookups. By default, Hovra will "
            "use the language that is configured on your iOS device.",
            "useEnglishWiki"),
        row("Party Mode", "", "partyModeEnabled"),
    };
    // Index 10 is the eleventh and last row, "partyModeEnabled". The password mark goes by
    // position, so a row inserted or removed above it would move the mark to another setting
    // unless this index changes too.
    rows[10].usePassword = true;
    return rows;
}

std::vector<SettingsRow>& generalSettings() {
    // The texts are looked up at the first call and kept. String table entries that arrive later
    // reach a row only through setDefaultTexts, which is why the reference is not const.
    static std::vector<SettingsRow> rows = makeGeneralSettings();
    return rows;
}

// The local player's caps: their rows belong to its screen, their defaults
// are registered at launch with the rest.
const std::vector<SettingsRow>& playbackDefaults() {
    // Text and help are empty because these rows go only to registerAndAnnounceDefaults, which
    // reads just the key and the default.
    static const std::vector<SettingsRow> rows = {{"", "", "bitrateLimitWiFi", 0, false},
                                                   {"", "", "bitrateLimitCell", 128, false}};
    return rows;
}

}  // namespace

void BVSettings::registerAndAnnounceDefaults(const std::vector<SettingsRow>& rows) {
    Value defaults = Value::dictionary();
    for (const SettingsRow& setting : rows) {
        // Asks whether a default exists, not whether it is nonzero: the 0 of "bitrateLimitWiFi" is
        // registered and announced just like the 128 of "bitrateLimitCell".
        if (setting.defaultValue) defaults.setObject(*setting.defaultValue, setting.key);
    }
    // Registered before they are announced: an observer that reads the
    // setting (the server model reads "enablePlayback") finds its default.
    UserDefaults::standard().registerDefaults(defaults);
    // A second pass over the rows, so an observer called for the first one can already read the
    // defaults of all the later ones.
    for (const SettingsRow& setting : rows) {
        if (setting.defaultValue) executeSettingsKey(setting.key, *setting.defaultValue);
    }
}

void BVSettings::setDefaults() {
    // Each group is registered and announced before the next one starts. An observer called for a
    // general setting therefore cannot yet count on the defaults of party mode or the playback
    // caps.
    registerAndAnnounceDefaults(generalSettings());
    BVSPartyMode::setDefaults();
    registerAndAnnounceDefaults(playbackDefaults());
}

void BVSettings::notifyAllSettingsKeys() {
    for (const SettingsRow& setting : generalSettings()) {
        // At launch this comes before the defaults are registered, so a switch the user never
        // touched reads nil and is passed over. A stored "0" is still announced, as 0.
        Value stored = AppState::get(Value(setting.key));
        // Switches store "0" or "1", detail screens numbers; both read as an integer.
        if (stored.isNumber() || stored.isString()) executeSettingsKey(setting.key, stored.intValue());
    }
}

void BVSettings::setDefaultTexts() {
    for (SettingsRow& setting : generalSettings()) {
        // Found by key, so the row's position does not matter. The row was first built by looking
        // up its English text; here the ENABLE_AUDIO token is looked up instead, so the wording
        // can change once the table holds that entry.
        if (setting.key == "enablePlayback") setting.text = StringTable::text(kEnableAudioToken, kEnableAudioText);
    }
}

const std::vector<SettingsRow>& BVSettings::general() { return generalSettings(); }

void BVSettings::executeSettingsKey(const std::string& key, int value, void* object) {
    // The value goes out as a number even where the setting is stored as text, so observers handle
    // one form.
    NotificationCenter::defaultCenter().post(kSettingChangedNotification, object,
                                             Value::dictionary({{kSettingNameKey, key}, {kSettingValueKey, value}}));
}

}  // namespace hv
