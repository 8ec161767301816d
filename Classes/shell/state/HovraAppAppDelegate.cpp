/*
 * Keeps the state of the run in one ClassState object, which the static methods reach through
 * classState(), and moves the lasting part of it to and from disk. The kind of a key decides its
 * place: numbers go to a table in memory, strings to the user defaults. At launch reloadAppData
 * imports old state, has the settings announced and merges the string table that storeAppData
 * wrote earlier. The list of running tasks steers the delegate object, which stays alive while
 * tasks run and may suspend when the last one ends.
 */
#include "HovraAppAppDelegate.h"

#include <algorithm>
#include <cctype>

#include "BVSettings.h"
#include "OwnMenuEntries.h"
#include "Classes/server/helpers/NSDictionaryHovra.h"
#include "HovraVersion.h"
#include "Platform/Foundation/Crypto.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Storage/Bundle.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/Storage/PropertyList.h"
#include "Platform/Storage/UserDefaults.h"

namespace hv {

namespace {

constexpr const char* kStringTableFile = "HVCacheDict";
constexpr const char* kLegacyStateFile = "HVCacheApp";
constexpr const char* kMACKey = "MAC";
constexpr const char* kNoMAC = "00:00:00:00:00:00";
// The device identifier is made once and kept here, so it stays the same from run to run.
constexpr const char* kDeviceIdentifierKey = "HovraDeviceIdentifier";

Value makeReplacementImages() {
    return Value::dictionary({
        {"spotify/search.png", "spotify_search.png"},
        {"spotify/whatsnew.png", "spotify_whatsnew.png"},
        {"spotify/starred.png", "spotify_starred.png"},
        {"spotify/account.png", "spotify_account.png"},
        {"spotify/toptracks.png", "spotify_toplist.png"},
        {"spotify/toplist.png", "spotify_toplist.png"},
        {"spotify/playlist.png", "spotify_playlist.png"},
        {"spotify/playlist-collab.png", "spotify_playlist-collab.png"},
        {"spotify/artist.png", "spotify_artist.png"},
        {"spotify/album-white.png", "spotify_album.png"},
        {"spotify/inbox.png", "spotify_inbox.png"},
    });
}

// resetClassStateForTesting replaces this object as a whole, so the initializer of each field must
// give its value at the start of a run.
struct ClassState {
    Value transientState = Value::dictionaryWithCapacity(100);
    Value globalDict = Value::dictionary();
    Value replacementImages = makeReplacementImages();
    // Every release of this platform multitasks.
    bool doesMultitask = true;
    // Without dashes, unlike the stored identifier; empty until UUID() is first asked.
    std::string uuid;
    std::string mac;
    // While set, setMAC changes nothing.
    bool macGiven = false;
    bool launchedInPortrait = false;
    std::function<void()> nowPlayingTextsHook;
    // Not owned: whoever installs it must keep it alive until it is replaced or set to nullptr.
    OwnMenuEntries* ownMenuEntries = nullptr;
    std::vector<std::string> invalidatedMenuKeys;
    std::function<PasswordPrompt*()> passwordPromptProvider;
    // Used as identities only; the pointers are compared and never followed.
    std::vector<const void*> runningTasks;
    std::shared_ptr<HovraAppAppDelegate> delegate;
};

ClassState& classState() {
    // Never freed, so calls made while other statics are destroyed still find it.
    static ClassState* state = new ClassState;
    return *state;
}

// File names come from the system's own code; one that would leave the
// documents directory is refused rather than followed.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The path of the named file in the documents directory, empty when there is none.
std::string documentsPath(const std::string& fileName) {
    if (!isPlainFileName(fileName)) {
        HVLog("Invalid data file name: %s", fileName.c_str());
        return "";
    }
    std::string documents = FileSystem::documentsDirectory();
    if (documents.empty()) {
        HVLog("Documents directory not found!");
        return "";
    }
    return FileSystem::joinPath(documents, fileName);
}

}  // namespace

std::shared_ptr<HovraAppAppDelegate> HovraAppAppDelegate::appDelegate() {
    auto& delegate = classState().delegate;
    if (!delegate) delegate = std::make_shared<HovraAppAppDelegate>();
    return delegate;
}

// Sleep state and startup volume live in the delegate object and are not carried over, so install
// the delegate before either is set. After nullptr, the next appDelegate() makes a general one.
void HovraAppAppDelegate::setAppDelegate(std::shared_ptr<HovraAppAppDelegate> delegate) {
    classState().delegate = std::move(delegate);
}

// Application state

Value HovraAppAppDelegate::getAppStateForKey(const Value& key) {
    // The number 5 and the text "5" are different keys, kept in different places.
    if (key.isNumber()) return classState().transientState.objectForKey(key);
    if (key.isString()) return UserDefaults::standard().objectForKey(key.str());
    return Value();
}

void HovraAppAppDelegate::addAppState(const Value& value, const Value& key) { addAppState(value, key, false); }

void HovraAppAppDelegate::addAppState(const Value& value, const Value& key, bool store) {
    // A nil value does not remove anything: the old value stays, and removeAppStateForKey is the
    // way to drop it.
    if (value.isNil()) return;
    if (key.isNumber()) {
        classState().transientState.setObject(value, key);
    } else if (key.isString()) {
        UserDefaults::standard().setObject(value, key.str());
        // Has no effect for number keys, whose values do not reach the disk.
        if (store) storeAppStates();
    }
}

void HovraAppAppDelegate::removeAppStateForKey(const Value& key) { removeAppStateForKey(key, false); }

void HovraAppAppDelegate::removeAppStateForKey(const Value& key, bool store) {
    if (key.isNumber()) {
        classState().transientState.removeObjectForKey(key);
    } else if (key.isString()) {
        UserDefaults::standard().removeObjectForKey(key.str());
        if (store) storeAppStates();
    }
}

void HovraAppAppDelegate::storeAppStates() { UserDefaults::standard().synchronize(); }

// String table

std::string HovraAppAppDelegate::globalDictString(std::string_view token, std::string_view defaultText) {
    Value text = classState().globalDict.objectForKey(token);
    if (text.isString() && !text.str().empty()) return text.string();
    return std::string(defaultText);
}

Value HovraAppAppDelegate::globalDict() { return classState().globalDict; }

void HovraAppAppDelegate::removeGlobalDictString(const Value& token) {
    if (!token.isNil()) classState().globalDict.removeObjectForKey(token);
}

void HovraAppAppDelegate::removeGlobalDictStrings(const Value& tokens) {
    for (const Value& token : tokens.items()) removeGlobalDictString(token);
}

void HovraAppAppDelegate::setNowPlayingTextsHook(std::function<void()> hook) {
    classState().nowPlayingTextsHook = std::move(hook);
}

void HovraAppAppDelegate::initHovraMenuItems(int mask, const Value& original) {
    if (OwnMenuEntries* entries = classState().ownMenuEntries) entries->enterEntries(mask, original);
}

void HovraAppAppDelegate::removeHovraMenuItems(int mask) {
    if (OwnMenuEntries* entries = classState().ownMenuEntries) entries->removeEntries(mask);
}

void HovraAppAppDelegate::setOwnMenuEntries(OwnMenuEntries* entries) { classState().ownMenuEntries = entries; }

void HovraAppAppDelegate::invalidateMenu4Key(const Value& key) {
    if (!key.isString()) return;
    auto& keys = classState().invalidatedMenuKeys;
    if (std::find(keys.begin(), keys.end(), key.string()) == keys.end()) keys.push_back(key.string());
}

// Refers to the live list: calling invalidateMenu4Key while looping over it can move its elements.
const std::vector<std::string>& HovraAppAppDelegate::invalidatedMenuKeys() { return classState().invalidatedMenuKeys; }

void HovraAppAppDelegate::addGlobalDict(const Value& dictionary) {
    if (!dictionary.isDictionary()) return;
    Value& table = classState().globalDict;
    for (const auto& [token, text] : dictionary.entries()) {
        // Merges rather than replaces: {"A": null, "B": "x"} changes B, while A and all tokens not
        // named keep their texts.
        if (!text.isNull()) table.setObject(text, token);
    }
    // Copied, so a hook that replaces itself is not destroyed while it runs.
    if (auto hook = classState().nowPlayingTextsHook) hook();
}

void HovraAppAppDelegate::addGlobalDictComet(const Value& reply) {
    if (!reply.isDictionary()) return;
    Value data = reply.objectForKey("data");
    if (data.isDictionary()) addGlobalDict(data);
}

// Writes into the table directly, so the now-playing hook does not run as it does after
// addGlobalDict.
void HovraAppAppDelegate::parseTXT2GlobalDict4CurrentLanguage() {
    Value strings = dictionaryFromTabSeparatedFile(Bundle::resourcePath("strings.txt"));
    if (!strings.isDictionary()) return;
    const Value language(Bundle::preferredLanguageCode());
    Value& table = classState().globalDict;
    // No fall-back to another language: a token without this one keeps what the table held.
    for (const auto& [token, texts] : strings.entries()) {
        Value text = texts.objectForKey(language);
        if (!text.isNil()) table.setObject(text, token);
    }
}

// Files

bool HovraAppAppDelegate::writeApplicationData(const std::vector<uint8_t>& data, const std::string& fileName) {
    std::string path = documentsPath(fileName);
    // False for a refused name, a missing documents directory or a failed write. Being atomic, a
    // failed write leaves the former file whole.
    return !path.empty() && FileSystem::writeFileAtomically(path, data);
}

std::optional<std::vector<uint8_t>> HovraAppAppDelegate::applicationDataFromFile(const std::string& fileName) {
    // Makes the same checks as documentsPath, but without its log messages.
    if (!isPlainFileName(fileName)) return std::nullopt;
    std::string documents = FileSystem::documentsDirectory();
    if (documents.empty()) return std::nullopt;
    return FileSystem::readFile(FileSystem::joinPath(documents, fileName));
}

void HovraAppAppDelegate::deleteApplicationDataFile(const std::string& fileName) {
    std::string path = documentsPath(fileName);
    if (!path.empty()) FileSystem::removeFile(path);
}

void HovraAppAppDelegate::storeAppData() {
    // Done first, so that a string table that cannot be encoded does not keep the settings from
    // being saved.
    storeAppStates();
    std::string error;
    auto bytes = PropertyList::dataFromValue(classState().globalDict, PropertyList::Format::Binary, &error);
    // No bytes means that encoding failed; returning here keeps the former cache file instead of
    // overwriting it with nothing.
    if (bytes.empty()) {
        HVLog("%s", error.c_str());
        return;
    }
    writeApplicationData(bytes, kStringTableFile);
}

// The order matters: old state is imported first, so that the settings announcements already see
// it. The result speaks of the string table only; on false the import and the announcements have
// still been done.
bool HovraAppAppDelegate::reloadAppData() {
    startupVolume_ = -1.0f;

    if (auto legacy = applicationDataFromFile(kLegacyStateFile)) {
        Value state = PropertyList::valueFromData(*legacy);
        // An unreadable file stays, to be tried again at the next launch.
        if (state.isDictionary()) {
            // An imported value replaces what the user defaults hold under the same key. Nothing
            // is forced to disk per entry; the single synchronize() below covers them all.
            for (const auto& [key, value] : state.entries()) addAppState(value, key);
            // Deleted only once its state is safely on disk.
            if (UserDefaults::standard().synchronize()) deleteApplicationDataFile(kLegacyStateFile);
        }
    } else {
        HVLog("Data file not returned.");
    }

    // Comes before setDefaults, because once defaults are registered a read also finds settings
    // that were never stored.
    BVSettings::notifyAllSettingsKeys();
    BVSettings::setDefaults();

    auto cached = applicationDataFromFile(kStringTableFile);
    if (!cached) {
        HVLog("Data file not returned.");
        return false;
    }
    std::string error;
    Value table = PropertyList::valueFromData(*cached, &error);
    if (!table.isDictionary()) {
        HVLog("Plist not returned, error: %s", table.isNil() ? error.c_str() : "not a dictionary");
        return false;
    }
    // Cached texts win over those already in the table, and tokens missing from the cache stay.
    // The now-playing hook is not called.
    classState().globalDict.addEntriesFromDictionary(table);
    return true;
}

// Identity

std::string HovraAppAppDelegate::UUID() {
    std::string& uuid = classState().uuid;
    if (!uuid.empty()) return uuid;
    Value stored = getAppStateForKey(kDeviceIdentifierKey);
    std::string identifier = stored.isString() && !stored.str().empty() ? stored.string() : std::string();
    if (identifier.empty()) {
        identifier = Crypto::makeUUID();
        // Written to disk at once: if the run ended before a later save, the next one would make a
        // different identifier.
        addAppState(identifier, kDeviceIdentifierKey, true);
    }
    // Only the returned form loses its dashes: 36 characters in the usual 8-4-4-4-12 form become
    // 32. The defaults keep the identifier as it was made.
    identifier.erase(std::remove(identifier.begin(), identifier.end(), '-'), identifier.end());
    uuid = identifier;
    return uuid;
}

std::string HovraAppAppDelegate::MAC() {
    std::string& mac = classState().mac;
    if (mac.empty()) {
        Value stored = getAppStateForKey(kMACKey);
        // The all-zero address is cached like a real one, so the defaults are not read again until
        // setMAC or setGivenMAC changes the cache.
        mac = stored.isString() && !stored.str().empty() ? lowercased(stored.string()) : kNoMAC;
    }
    return mac;
}

void HovraAppAppDelegate::setMAC(const std::string& mac) {
    if (mac.empty() || classState().macGiven) return;
    classState().mac = lowercased(mac);
    // Stored for later runs but not forced to disk here; that waits for a storeAppStates().
    addAppState(classState().mac, kMACKey);
}

// Not stored: a later run without it goes back to what the connections find.
void HovraAppAppDelegate::setGivenMAC(const std::string& mac) {
    classState().macGiven = !mac.empty();
    // An empty text also empties the cache, so the next MAC() reads the stored address again.
    classState().mac = lowercased(mac);
}

bool HovraAppAppDelegate::doesMultitask() { return classState().doesMultitask; }

Value HovraAppAppDelegate::replacementImages() {
    // A copy, so that no caller can change the fixed table.
    return classState().replacementImages.copy();
}

void HovraAppAppDelegate::setFinishedLaunchingInPortrait() { classState().launchedInPortrait = true; }

bool HovraAppAppDelegate::didFinishLaunchingInPortrait() { return classState().launchedInPortrait; }

std::string HovraAppAppDelegate::bundleVersion() { return kHovraVersion; }

void HovraAppAppDelegate::addRunningTask(const void* task) {
    auto delegate = appDelegate();
    // A task that comes while the application sleeps or is about to is not entered, so it cannot
    // put off the suspension.
    if (delegate->shouldBeSleeping()) return;
    auto& tasks = classState().runningTasks;
    // Entries are not counted: a task added twice is listed once, and one removeRunningTask takes
    // it out.
    if (std::find(tasks.begin(), tasks.end(), task) == tasks.end()) tasks.push_back(task);
    delegate->setKeepAlive(true);
}

void HovraAppAppDelegate::removeRunningTask(const void* task) {
    auto& tasks = classState().runningTasks;
    // With nothing listed, a stray removal must not suspend the application or end its keep-alive.
    if (tasks.empty()) return;
    tasks.erase(std::remove(tasks.begin(), tasks.end(), task), tasks.end());
    if (!tasks.empty()) return;
    auto delegate = appDelegate();
    // Only the last removal gets here. With two tasks and sleep state 1, the first removal changes
    // just the list; the second suspends, which by default sets the state to -1.
    if (delegate->sleepState() == 1) {
        delegate->suspendApplication();
    } else {
        delegate->setKeepAlive(false);
    }
}

size_t HovraAppAppDelegate::runningTaskCount() { return classState().runningTasks.size(); }

PasswordPrompt* HovraAppAppDelegate::showPasswordQuest() {
    auto& provider = classState().passwordPromptProvider;
    // The provider is asked anew on each call and may itself answer nullptr, so callers must
    // check.
    return provider ? provider() : nullptr;
}

void HovraAppAppDelegate::setPasswordPromptProvider(std::function<PasswordPrompt*()> provider) {
    classState().passwordPromptProvider = std::move(provider);
}

// Assigned in place, so references into the class state stay valid. The installed menu entries,
// the password provider and the running tasks are dropped too and must be set up again.
void HovraAppAppDelegate::resetClassStateForTesting() { classState() = ClassState(); }

}  // namespace hv
