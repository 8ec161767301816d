/*
 * Forwards application-wide calls to narrow stores such as AppState and StringTable, and adds a
 * shared delegate, a list of running tasks, and the saving and loading of application data.
 * Class-side state sits in one ClassState, while sleep and keepalive state belong to the delegate
 * object, so the static task functions go through appDelegate() to reach them. storeAppData writes
 * the string table to the file that reloadAppData merges back at launch. Adding a task turns
 * keepalive on; removing the last one either suspends the application or turns keepalive off.
 */
#include "HovraAppAppDelegate.h"

#include <algorithm>

#include "AppState.h"
#include "BVSettings.h"
#include "DeviceIdentity.h"
#include "DocumentFiles.h"
#include "MainMenuIcons.h"
#include "OwnMenuEntries.h"
#include "ReplacementImages.h"
#include "StringTable.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Image/Image.h"
#include "Platform/Storage/PropertyList.h"
#include "Platform/Storage/UserDefaults.h"

namespace hv {

namespace {

constexpr const char* kStringTableFile = "HVCacheDict";
constexpr const char* kLegacyStateFile = "HVCacheApp";

struct ClassState {
    bool launchedInPortrait = false;
    HookSlot<std::function<PasswordPrompt*()>> passwordPromptProvider;
    // Tasks are known by address alone: the pointers are compared, never followed or owned, so a
    // task must be removed with the same pointer it was added with.
    std::vector<const void*> runningTasks;
    std::shared_ptr<HovraAppAppDelegate> delegate;
};

// Made on first use and never destroyed, so code running during static destruction can still reach
// it.
ClassState& classState() {
    static ClassState* state = new ClassState;
    return *state;
}

}  // namespace

std::shared_ptr<HovraAppAppDelegate> HovraAppAppDelegate::appDelegate() {
    auto& delegate = classState().delegate;
    if (!delegate) delegate = std::make_shared<HovraAppAppDelegate>();
    return delegate;
}

// Passing nullptr empties the slot, and the next appDelegate() call then makes a general delegate.
// Callers still holding the old pointer keep that object alive.
void HovraAppAppDelegate::setAppDelegate(std::shared_ptr<HovraAppAppDelegate> delegate) {
    classState().delegate = std::move(delegate);
}

Value HovraAppAppDelegate::getAppStateForKey(const Value& key) { return AppState::get(key); }

void HovraAppAppDelegate::addAppState(const Value& value, const Value& key, bool store) {
    AppState::add(value, key, store);
}

void HovraAppAppDelegate::removeAppStateForKey(const Value& key, bool store) { AppState::remove(key, store); }

void HovraAppAppDelegate::storeAppStates() { AppState::store(); }

std::string HovraAppAppDelegate::globalDictString(std::string_view token, std::string_view defaultText) {
    return StringTable::text(token, defaultText);
}

Value HovraAppAppDelegate::globalDict() { return StringTable::table(); }

void HovraAppAppDelegate::removeGlobalDictString(const Value& token) { StringTable::remove(token); }

void HovraAppAppDelegate::removeGlobalDictStrings(const Value& tokens) { StringTable::removeAll(tokens); }

Registration HovraAppAppDelegate::setNowPlayingTextsHook(std::function<void()> hook) {
    return StringTable::setChangeHook(std::move(hook));
}

void HovraAppAppDelegate::addGlobalDict(const Value& dictionary) { StringTable::add(dictionary); }

void HovraAppAppDelegate::addGlobalDictComet(const Value& reply) { StringTable::addFromReply(reply); }

void HovraAppAppDelegate::parseTXT2GlobalDict4CurrentLanguage() { StringTable::loadResourceTexts(); }

void HovraAppAppDelegate::initHovraMenuItems(int mask, const Value& original) { OwnMenuEntries::enter(mask, original); }

void HovraAppAppDelegate::removeHovraMenuItems(int mask) { OwnMenuEntries::takeOut(mask); }

Registration HovraAppAppDelegate::setOwnMenuEntries(OwnMenuEntries* entries) { return OwnMenuEntries::install(entries); }

void HovraAppAppDelegate::invalidateMenu4Key(const Value& key) { OwnMenuEntries::invalidateIcon(key); }

Value HovraAppAppDelegate::getMainMenuIcon(const Value& menuId) {
    std::shared_ptr<Image> icon = MainMenuIcons::icon(menuId);
    return icon ? Value::object(icon) : Value();
}

void HovraAppAppDelegate::setMainMenuIcon(const Value& image, const Value& menuId) {
    MainMenuIcons::setIcon(image, menuId);
}

const std::vector<std::string>& HovraAppAppDelegate::invalidatedMenuKeys() { return OwnMenuEntries::invalidatedIcons(); }

bool HovraAppAppDelegate::writeApplicationData(const std::vector<uint8_t>& data, const std::string& fileName) {
    return DocumentFiles::write(data, fileName);
}

std::optional<std::vector<uint8_t>> HovraAppAppDelegate::applicationDataFromFile(const std::string& fileName) {
    return DocumentFiles::read(fileName);
}

void HovraAppAppDelegate::deleteApplicationDataFile(const std::string& fileName) { DocumentFiles::remove(fileName); }

void HovraAppAppDelegate::storeAppData() {
    AppState::store();
    std::string error;
    auto bytes = PropertyList::dataFromValue(StringTable::table(), PropertyList::Format::Binary, &error);
    // An empty result means the table could not be serialized; returning here leaves the file of
    // the last save in place instead of overwriting it with nothing.
    if (bytes.empty()) {
        HVLog("%s", error.c_str());
        return;
    }
    DocumentFiles::write(bytes, kStringTableFile);
}

bool HovraAppAppDelegate::reloadAppData() {
    startupVolume_ = -1.0f;

    // The import has no effect on the return value, which tells only whether the string table was
    // merged. When synchronize() fails the file stays, and the next launch imports it again.
    if (auto legacy = DocumentFiles::read(kLegacyStateFile)) {
        Value state = PropertyList::valueFromData(*legacy);
        // An unreadable file stays, to be tried again at the next launch.
        if (state.isDictionary()) {
            for (const auto& [key, value] : state.entries()) AppState::add(value, key);
            // Deleted only once its state is safely on disk.
            if (UserDefaults::standard().synchronize()) DocumentFiles::remove(kLegacyStateFile);
        }
    } else {
        HVLog("Data file not returned.");
    }

    // Runs after the import, so that state from the legacy file is already in AppState, and before
    // the early returns below, so that settings are announced and given defaults even without a
    // string table cache.
    BVSettings::notifyAllSettingsKeys();
    BVSettings::setDefaults();

    auto cached = DocumentFiles::read(kStringTableFile);
    if (!cached) {
        HVLog("Data file not returned.");
        return false;
    }
    std::string error;
    Value table = PropertyList::valueFromData(*cached, &error);
    if (!table.isDictionary()) {
        // A nil table means parsing failed and error has the reason; data that parses to something
        // else, such as an array, is no parse failure, hence the fixed text.
        HVLog("Plist not returned, error: %s", table.isNil() ? error.c_str() : "not a dictionary");
        return false;
    }
    StringTable::table().addEntriesFromDictionary(table);
    return true;
}

std::string HovraAppAppDelegate::UUID() { return DeviceIdentity::UUID(); }

// State 2 makes shouldBeSleeping() false, so a pending sleep (1) is called off: when the last task
// ends, removeRunningTask turns keepalive off instead of suspending.
void HovraAppAppDelegate::rcWakeMe() {
    HVLog("wake App RC");
    sleepState_ = 2;
}

void HovraAppAppDelegate::rcSleepMe() { HVLog("sleep RC"); }

std::string HovraAppAppDelegate::MAC() { return DeviceIdentity::MAC(); }

void HovraAppAppDelegate::setMAC(const std::string& mac) { DeviceIdentity::setMAC(mac); }

void HovraAppAppDelegate::setGivenMAC(const std::string& mac) { DeviceIdentity::setGivenMAC(mac); }

bool HovraAppAppDelegate::doesMultitask() { return DeviceIdentity::doesMultitask(); }

std::string HovraAppAppDelegate::bundleVersion() { return DeviceIdentity::bundleVersion(); }

Value HovraAppAppDelegate::replacementImages() { return ReplacementImages::table(); }

void HovraAppAppDelegate::setFinishedLaunchingInPortrait() { classState().launchedInPortrait = true; }

bool HovraAppAppDelegate::didFinishLaunchingInPortrait() { return classState().launchedInPortrait; }

// A task already listed, or one arriving in state -1 or 1, is dropped without telling the caller,
// and keepalive is left untouched.
void HovraAppAppDelegate::addRunningTask(const void* task) {
    auto& tasks = classState().runningTasks;
    if (std::find(tasks.begin(), tasks.end(), task) != tasks.end()) return;
    auto delegate = appDelegate();
    if (delegate->shouldBeSleeping()) return;
    tasks.push_back(task);
    delegate->toggleKeepalive(true);
}

// Suppose tasks A and B run in state 1: removing A leaves B and returns, removing B empties the
// list and calls suspendApp(false), which in this class sets the state to -1. In state 0 the same
// last removal calls toggleKeepalive(false).
void HovraAppAppDelegate::removeRunningTask(const void* task) {
    auto& tasks = classState().runningTasks;
    // With no task listed nothing can have ended, so a repeated removal does not suspend the
    // application or switch keepalive a second time.
    if (tasks.empty()) return;
    tasks.erase(std::remove(tasks.begin(), tasks.end(), task), tasks.end());
    if (!tasks.empty()) return;
    auto delegate = appDelegate();
    if (delegate->sleepState() == 1) {
        delegate->suspendApp(false);
    } else {
        delegate->toggleKeepalive(false);
    }
}

void HovraAppAppDelegate::cancelRunningTasks() { classState().runningTasks.clear(); }

size_t HovraAppAppDelegate::runningTaskCount() { return classState().runningTasks.size(); }

PasswordPrompt* HovraAppAppDelegate::showPasswordQuest() {
    auto& provider = classState().passwordPromptProvider;
    return provider ? provider.get()() : nullptr;
}

Registration HovraAppAppDelegate::setPasswordPromptProvider(std::function<PasswordPrompt*()> provider) {
    return classState().passwordPromptProvider.install(std::move(provider));
}

// A fresh ClassState drops the delegate, tasks, provider and portrait flag in one assignment; the
// stores below hold their state elsewhere and need their own resets.
void HovraAppAppDelegate::resetClassStateForTesting() {
    classState() = ClassState();
    AppState::resetForTesting();
    StringTable::resetForTesting();
    DeviceIdentity::resetForTesting();
    OwnMenuEntries::resetForTesting();
    MainMenuIcons::resetForTesting();
}

}  // namespace hv
