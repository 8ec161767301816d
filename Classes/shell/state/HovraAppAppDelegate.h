#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace hv {

class OwnMenuEntries;

class PasswordPrompt;

// The application delegate. Its class side is where every other part of the
// system keeps and reads application state, settings and user-visible texts;
// it works before, and independently of, the delegate object, and its tables
// are made on first use. The delegate object adds the documents files and the
// launch loading of the stored state.
//
// Application state: a number key lives in a table for this run only, any
// other (string) key in the user defaults. The string table maps server and
// resource string tokens to texts; the transient table, the string table and
// the cached identity belong to the main thread, while string keys may be
// read and removed from any thread.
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

    // Application state. Nil keys read nil; nil keys and values are ignored.
    static Value getAppStateForKey(const Value& key);
    static void addAppState(const Value& value, const Value& key);
    // With store, the user defaults are written to disk at once.
    static void addAppState(const Value& value, const Value& key, bool store);
    static void removeAppStateForKey(const Value& key);
    static void removeAppStateForKey(const Value& key, bool store);
    static void storeAppStates();

    // String table. The entry for the token when it is a non-empty string,
    // else the default.
    static std::string globalDictString(std::string_view token, std::string_view defaultText);
    // The table itself (shared: changes through it change the table).
    static Value globalDict();
    static void removeGlobalDictString(const Value& token);
    static void removeGlobalDictStrings(const Value& tokens);
    // Called once after every addGlobalDict, so the now-playing texts can be
    // reloaded; the now-playing controller installs it.
    static void setNowPlayingTextsHook(std::function<void()> hook);

    // The system's own home-menu entries of a flag mask (OwnMenuEntries),
    // entered into the main-menu tree (in place of the server's entry
    // `original`, nil for none) or taken out. The shell above installs what
    // makes them; until then nothing happens.
    static void initHovraMenuItems(int mask, const Value& original = Value());
    static void removeHovraMenuItems(int mask);
    static void setOwnMenuEntries(OwnMenuEntries* entries);
    // Marks the entry so that the next build of the tab menu fetches its icon
    // again; nil is ignored. The marks, each once, in the order made.
    static void invalidateMenu4Key(const Value& key);
    static const std::vector<std::string>& invalidatedMenuKeys();

    // Every entry whose value is not null goes into the string table.
    virtual void addGlobalDict(const Value& dictionary);
    // The action of the server's "getstring" request: its "data" dictionary.
    virtual void addGlobalDictComet(const Value& reply);
    // The texts of the device's language from the resource "strings.txt".
    virtual void parseTXT2GlobalDict4CurrentLanguage();

    // Whole files in the documents directory.
    virtual bool writeApplicationData(const std::vector<uint8_t>& data, const std::string& fileName);
    virtual std::optional<std::vector<uint8_t>> applicationDataFromFile(const std::string& fileName);
    virtual void deleteApplicationDataFile(const std::string& fileName);
    // The user defaults to disk, and the string table to "HVCacheDict".
    virtual void storeAppData();
    // Launch loading: the legacy "HVCacheApp" import, the settings
    // announcements and the "HVCacheDict" string-table cache. True when the
    // cache was merged.
    virtual bool reloadAppData();

    // The system music volume recorded when audio was activated; -1 for none.
    float startupVolume() const { return startupVolume_; }
    void setStartupVolume(float volume) { startupVolume_ = volume; }

    // Identity and platform facts.
    static std::string UUID();
    static std::string MAC();
    static void setMAC(const std::string& mac);
    // A hardware address the user gave stands for the device for the whole
    // run: what a connection finds does not replace it. "" forgets it.
    static void setGivenMAC(const std::string& mac);
    static bool doesMultitask();
    // Icon path of a music-service menu item -> name of the resource image.
    static Value replacementImages();
    static void setFinishedLaunchingInPortrait();
    static bool didFinishLaunchingInPortrait();

    // The application's version text ("CFBundleVersion"), sent in the
    // User-Agent of server requests and the handshake.
    static std::string bundleVersion();

    // Sleep state: -1 asleep, 0 awake, 1 sleep when the running tasks end,
    // 2 kept running for the local player, 3 kept connected.
    int sleepState() const { return sleepState_; }
    void setSleepState(int state) { sleepState_ = state; }
    // Asleep, or going to sleep when the running tasks end.
    bool shouldBeSleeping() const { return sleepState_ == -1 || sleepState_ == 1; }

    // Running tasks keep the application alive while work is under way. The
    // objects are not owned; an object is entered once, and only while the
    // application is not going to sleep.
    static void addRunningTask(const void* task);
    static void removeRunningTask(const void* task);
    static size_t runningTaskCount();
    bool keepAlive() const { return keepAlive_; }

    // The password prompt, when one can be shown now; nullptr otherwise (a
    // challenge is then cancelled). The prompt's screen belongs to the user
    // interface; until a provider is installed none can be shown.
    virtual PasswordPrompt* showPasswordQuest();
    static void setPasswordPromptProvider(std::function<PasswordPrompt*()> provider);

    // Forgets all class state of the run (tables, cached identity, hook,
    // delegate), as a restart does; the user defaults are left alone.
    static void resetClassStateForTesting();

protected:
    // The running tasks ended while going to sleep: the application suspends.
    virtual void suspendApplication() { sleepState_ = -1; }
    virtual void setKeepAlive(bool on) { keepAlive_ = on; }

private:
    float startupVolume_ = -1.0f;
    int sleepState_ = 0;
    bool keepAlive_ = false;
};

}  // namespace hv
