#include "BVSettings.h"

#include <optional>
#include <vector>

#include "Classes/server/helpers/SharedNames.h"
#include "AppState.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Storage/UserDefaults.h"

namespace hv {

namespace {

// A setting and its registered default; settings that are off by default
// register none and read as off while unset.
struct Setting {
    const char* key;
    std::optional<int> defaultValue;
};

// The general settings, in the order of the settings screen.
const std::vector<Setting>& generalSettings() {
    static const std::vector<Setting> settings = {
        {"preventSleep", std::nullopt},      {"keepConnection", std::nullopt}, {"enablePlayback", 1},
        {"noSyncControl", std::nullopt},     {"autoNowPlaying", 1},            {"playNext", 1},
        {"albumsortAlbum", std::nullopt},    {"inhibitPushout", std::nullopt}, {"connectLastServer", std::nullopt},
        {"useEnglishWiki", std::nullopt},    {"partyModeEnabled", std::nullopt},
    };
    return settings;
}

// The defaults of the party-mode and local-player settings, registered with the general ones.
const std::vector<Setting>& partyModeSettings() {
    static const std::vector<Setting> settings = {
        {"PartyModeBlockPlayerManagement", 1},
        {"PartyModeBlockPlaylistManagement", std::nullopt},
        {"PartyModeKidsMode", std::nullopt},
    };
    return settings;
}

const std::vector<Setting>& playbackSettings() {
    static const std::vector<Setting> settings = {{"bitrateLimitWiFi", 0}, {"bitrateLimitCell", 128}};
    return settings;
}

// Registered before they are announced: an observer that reads the setting
// (the server model reads "enablePlayback") finds its default.
void registerAndAnnounceDefaults(const std::vector<Setting>& settings) {
    Value defaults = Value::dictionary();
    for (const Setting& setting : settings) {
        if (setting.defaultValue) defaults.setObject(*setting.defaultValue, setting.key);
    }
    UserDefaults::standard().registerDefaults(defaults);
    for (const Setting& setting : settings) {
        if (setting.defaultValue) BVSettings::executeSettingsKey(setting.key, *setting.defaultValue);
    }
}

}  // namespace

void BVSettings::setDefaults() {
    registerAndAnnounceDefaults(generalSettings());
    registerAndAnnounceDefaults(partyModeSettings());
    registerAndAnnounceDefaults(playbackSettings());
}

void BVSettings::notifyAllSettingsKeys() {
    for (const Setting& setting : generalSettings()) {
        Value stored = AppState::get(setting.key);
        // Switches store "0" or "1", detail screens numbers; both read as an integer.
        if (stored.isNumber() || stored.isString()) executeSettingsKey(setting.key, stored.intValue());
    }
}

void BVSettings::executeSettingsKey(const std::string& key, int value) {
    NotificationCenter::defaultCenter().post(
        kSettingChangedNotification, nullptr, Value::dictionary({{kSettingNameKey, key}, {kSettingValueKey, value}}));
}

}  // namespace hv
