#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/appstate/AppDelegate.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/Value.h"

namespace hv {

class OwnMenuEntries;

// The application delegate. Its class side gathers, under the names the
// rest of the design calls them by, what the system keeps for the whole
// application: the state store (AppState), the string table (StringTable),
// the device's identity (DeviceIdentity), the own menu entries
// (OwnMenuEntries), the running tasks (RunningTasks), the documents files
// (DocumentFiles), the password prompt (PasswordPrompt) and the replacement
// images (ReplacementImages). It is the application's own: the layers below
// include those narrow headers, and reach the delegate object as an
// AppDelegate, which keeps the sleep state and the launch loading.
class HovraAppAppDelegate : public AppDelegate {
public:
    // Application state (AppState).
    static Value getAppStateForKey(const Value& key);
    static void addAppState(const Value& value, const Value& key, bool store = false);
    static void removeAppStateForKey(const Value& key, bool store = false);
    static void storeAppStates();

    // String table (StringTable).
    static std::string globalDictString(std::string_view token, std::string_view defaultText);
    static Value globalDict();
    static void removeGlobalDictString(const Value& token);
    static void removeGlobalDictStrings(const Value& tokens);
    [[nodiscard]] static Registration setNowPlayingTextsHook(std::function<void()> hook);
    static void addGlobalDict(const Value& dictionary);
    static void addGlobalDictComet(const Value& reply);

    // The system's own home-menu entries (OwnMenuEntries).
    static void initHovraMenuItems(int mask, const Value& original = Value());
    static void removeHovraMenuItems(int mask);
    [[nodiscard]] static Registration setOwnMenuEntries(OwnMenuEntries* entries);
    static void invalidateMenu4Key(const Value& key);
    // The home menu's icons (MainMenuIcons): an image object, or nil.
    static Value getMainMenuIcon(const Value& menuId);
    static void setMainMenuIcon(const Value& image, const Value& menuId);
    static const std::vector<std::string>& invalidatedMenuKeys();

    // Whole files in the documents directory (DocumentFiles).
    static bool writeApplicationData(const std::vector<uint8_t>& data, const std::string& fileName);
    static std::optional<std::vector<uint8_t>> applicationDataFromFile(const std::string& fileName);
    static void deleteApplicationDataFile(const std::string& fileName);

    // Identity and platform facts (DeviceIdentity, ReplacementImages).
    static std::string UUID();
    static std::string MAC();
    static void setMAC(const std::string& mac);
    static void setGivenMAC(const std::string& mac);
    static bool doesMultitask();
    static std::string bundleVersion();
    static Value replacementImages();
    static void setFinishedLaunchingInPortrait();
    static bool didFinishLaunchingInPortrait();

    // Posted with the delegate as object when the application suspends and
    // when it wakes.
    static constexpr const char* kSuspendNotification = "HovraSuspend";
    static constexpr const char* kWakeupNotification = "HovraWakeup";

    // Running tasks (RunningTasks) keep the application alive while work is
    // under way: each one is entered once, and none while the application is
    // to be sleeping; the last one's end in state 1 suspends at once.
    static void addRunningTask(const void* task);
    static void removeRunningTask(const void* task);
    static void cancelRunningTasks();
    static bool hasRunningTask() { return runningTaskCount() > 0; }
    static size_t runningTaskCount();

    // What the general delegate's password prompt shows (PasswordPrompt).
    [[nodiscard]] static Registration setPasswordPromptProvider(std::function<PasswordPrompt*()> provider);
};

}  // namespace hv
