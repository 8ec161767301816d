#pragma once

#include <string>

namespace hv {

// The general settings. Settings reach the rest of the system only through
// the notification "HovraBoolSettingChanged" (no object; userInfo
// {"HovraSettingName": key, "HovraSettingValue": the value as a number}). Main
// thread only: the observers hear each announcement on the calling thread.
class BVSettings {
public:
    // Registers the settings defaults with the user defaults and announces
    // each default. Once, at launch, after notifyAllSettingsKeys.
    static void setDefaults();
    // Announces every general setting that is stored.
    static void notifyAllSettingsKeys();
    static void executeSettingsKey(const std::string& key, int value);
};

}  // namespace hv
