#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/Value.h"

namespace hv {

class OwnMenuEntries;
class PasswordPrompt;

// The application delegate. Its class side gathers, under the names the
// rest of the design calls them by, what the system keeps for the whole
// application: the state store (AppState), the string table (StringTable),
// the device's identity (DeviceIdentity), the own menu entries
// (OwnMenuEntries), the running tasks (RunningTasks), the documents files
// (DocumentFiles) and the replacement images (ReplacementImages). Code below
// the shell includes those narrow headers; this one is for the shell. The
// delegate object adds the sleep state, the password prompt and the launch
// loading of the stored state.
class HovraAppAppDelegate {
public:
    HovraAppAppDelegate() = default;
    virtual ~HovraAppAppDelegate() = default;
    HovraAppAppDelegate(const HovraAppAppDelegate&) = delete;
    HovraAppAppDelegate& operator=(const HovraAppAppDelegate&) = delete;

    // The running application's delegate: the one installed with
    // setAppDelegate (the iPad delegate, by the program's start), else a
    // general delegate made on first use.
    static std::shared_ptr<HovraAppAppDelegate> appDelegate();
    static void setAppDelegate(std::shared_ptr<HovraAppAppDelegate> delegate);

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
    void addGlobalDict(const Value& dictionary);
    void addGlobalDictComet(const Value& reply);
    virtual void parseTXT2GlobalDict4CurrentLanguage();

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
    bool writeApplicationData(const std::vector<uint8_t>& data, const std::string& fileName);
    std::optional<std::vector<uint8_t>> applicationDataFromFile(const std::string& fileName);
    void deleteApplicationDataFile(const std::string& fileName);
    // The user defaults to disk, and the string table to "HVCacheDict".
    virtual void storeAppData();
    // Launch loading: the legacy "HVCacheApp" import, the settings
    // announcements and the "HVCacheDict" string-table cache. True when the
    // cache was merged.
    virtual bool reloadAppData();

    // The system music volume recorded when audio was activated; -1 for none.
    float startupVolume() const { return startupVolume_; }
    void setStartupVolume(float volume) { startupVolume_ = volume; }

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

    // Sleep state: -1 asleep, 0 awake, 1 sleep when the running tasks end,
    // 2 kept running for the local player, 3 kept connected.
    int sleepState() const { return sleepState_; }
    void setSleepState(int state) { sleepState_ = state; }
    // Asleep, or going to sleep when the running tasks end: the streaming
    // connections do not reconnect then.
    bool shouldBeSleeping() const { return sleepState_ == -1 || sleepState_ == 1; }
    // After a remote-control play, next, previous or toggle to play: the
    // application is kept running. After a pause, stop or toggle to pause:
    // the sleep rules decide. This delegate only keeps the state; the
    // running one re-checks.
    virtual void rcWakeMe();
    virtual void rcSleepMe();
    // The application goes to sleep, keeping the connection when allowed
    // and asked for. This delegate, without servers to close, only sleeps.
    virtual void suspendApp(bool /*keepConnectionAllowed*/) { sleepState_ = -1; }
    // Whether something keeps the application alive in the background.
    virtual void toggleKeepalive(bool on) { keepAlive_ = on; }
    bool keepAlive() const { return keepAlive_; }

    // Looks up a server address the user added and, when it answers, the
    // server joins the registry. The running delegate probes on a thread of
    // its own, as the launch does; this one has no threads and probes nothing.
    virtual void probeServer(const std::string&) {}

    // Running tasks (RunningTasks) keep the application alive while work is
    // under way: each one is entered once, and none while the application is
    // to be sleeping; the last one's end in state 1 suspends at once.
    static void addRunningTask(const void* task);
    static void removeRunningTask(const void* task);
    static void cancelRunningTasks();
    static bool hasRunningTask() { return runningTaskCount() > 0; }
    static size_t runningTaskCount();

    // The password prompt, when one can be shown now; nullptr otherwise (a
    // challenge is then cancelled). The prompt's screen belongs to the user
    // interface; until a provider is installed none can be shown.
    virtual PasswordPrompt* showPasswordQuest();
    [[nodiscard]] static Registration setPasswordPromptProvider(std::function<PasswordPrompt*()> provider);

    // Forgets all class state of the run (tables, cached identity, hooks,
    // delegate), as a restart does; the user defaults are left alone.
    static void resetClassStateForTesting();

private:
    float startupVolume_ = -1.0f;
    int sleepState_ = 0;
    bool keepAlive_ = false;
};

}  // namespace hv
