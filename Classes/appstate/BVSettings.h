#pragma once

#include <string>
#include <vector>

#include "SettingsRow.h"

namespace hv {

// The general settings table and its announcements; the screen that shows
// it, and the detail screens of its rows, stand above the server model.
// Settings reach the rest of the system only through the notification
// "HovraBoolSettingChanged" (userInfo {"HovraSettingName": key,
// "HovraSettingValue": the value as a number}; the object is the screen
// that applied it, none when a class side announces). Main thread only: the
// observers hear each announcement on the calling thread.
class BVSettings {
public:
    // Registers the settings defaults with the user defaults and announces
    // each default. Once, at launch, after notifyAllSettingsKeys.
    static void setDefaults();
    // Announces every general setting that is stored.
    static void notifyAllSettingsKeys();
    // Refreshes the texts of the rows that follow the string table ("Enable
    // Playback", whose text the server may give).
    static void setDefaultTexts();
    // The eleven general settings in the screen's order, texts and help
    // looked up when first asked for.
    static const std::vector<SettingsRow>& general();
    static void executeSettingsKey(const std::string& key, int value, void* object = nullptr);
    // Registers the rows' defaults, then announces each.
    static void registerAndAnnounceDefaults(const std::vector<SettingsRow>& rows);
};

}  // namespace hv
