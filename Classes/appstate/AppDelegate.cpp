/*
 * Moves the application's data between disk and memory: reloadAppData imports old state, announces
 * the settings and merges the cached string table, and storeAppData writes the user defaults and
 * the table back. Both use kStringTableFile, so the table one run writes is what the next one
 * merges. The delegate sits in one process-wide slot, which setAppDelegate replaces and
 * appDelegate fills on demand.
 */
#include "AppDelegate.h"

#include "AppState.h"
#include "BVSettings.h"
#include "DeviceIdentity.h"
#include "DocumentFiles.h"
#include "MainMenuIcons.h"
#include "OwnMenuEntries.h"
#include "PasswordPrompt.h"
#include "RunningTasks.h"
#include "StringTable.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Storage/PropertyList.h"
#include "Platform/Storage/UserDefaults.h"

namespace hv {

namespace {

constexpr const char* kStringTableFile = "HVCacheDict";
constexpr const char* kLegacyStateFile = "HVCacheApp";

std::shared_ptr<AppDelegate>& installedDelegate() {
    static auto* delegate = new std::shared_ptr<AppDelegate>;
    return *delegate;
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::appDelegate() {
    // A reference to the slot itself, so a delegate made here is kept for later calls. Installing
    // another one replaces it, and state held in the first, such as sleepState_, does not carry
    // over.
    auto& delegate = installedDelegate();
    if (!delegate) delegate = std::make_shared<AppDelegate>();
    return delegate;
}

void AppDelegate::setAppDelegate(std::shared_ptr<AppDelegate> delegate) { installedDelegate() = std::move(delegate); }

void AppDelegate::storeAppData() {
    AppState::store();
    std::string error;
    auto bytes = PropertyList::dataFromValue(StringTable::table(), PropertyList::Format::Binary, &error);
    // Without bytes there is nothing to write; returning here leaves the previous cache file as it
    // was.
    if (bytes.empty()) {
        HVLog("%s", error.c_str());
        return;
    }
    DocumentFiles::write(bytes, kStringTableFile);
}

bool AppDelegate::reloadAppData() {
    startupVolume_ = -1.0f;

    if (auto legacy = DocumentFiles::read(kLegacyStateFile)) {
        Value state = PropertyList::valueFromData(*legacy);
        // An unreadable file stays, to be tried again at the next launch.
        if (state.isDictionary()) {
            // Added without store, so the single synchronize below writes the whole import at
            // once.
            for (const auto& [key, value] : state.entries()) AppState::add(value, key);
            // Deleted only once its state is safely on disk.
            if (UserDefaults::standard().synchronize()) DocumentFiles::remove(kLegacyStateFile);
        }
    } else {
        HVLog("Data file not returned.");
    }

    // Runs after the import so that imported settings are announced too, and before setDefaults,
    // since registered defaults would otherwise be found as stored values and announced from both
    // calls.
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
        HVLog("Plist not returned, error: %s", table.isNil() ? error.c_str() : "not a dictionary");
        return false;
    }
    StringTable::table().addEntriesFromDictionary(table);
    return true;
}

void AppDelegate::parseTXT2GlobalDict4CurrentLanguage() { StringTable::loadResourceTexts(); }

void AppDelegate::rcWakeMe() {
    HVLog("wake App RC");
    // Replaces whatever state was set, even -1 or 1, so shouldBeSleeping turns false.
    sleepState_ = 2;
}

void AppDelegate::rcSleepMe() { HVLog("sleep RC"); }

PasswordPrompt* AppDelegate::showPasswordQuest() { return PasswordPrompt::provided(); }

void AppDelegate::resetClassStateForTesting() {
    installedDelegate().reset();
    PasswordPrompt::resetForTesting();
    RunningTasks::cancelAll();
    AppState::resetForTesting();
    StringTable::resetForTesting();
    DeviceIdentity::resetForTesting();
    OwnMenuEntries::resetForTesting();
    MainMenuIcons::resetForTesting();
}

}  // namespace hv
