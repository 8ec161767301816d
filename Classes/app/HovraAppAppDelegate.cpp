/*
 * Passes the delegate's static calls on to the classes that own each matter, and keeps no state of
 * its own. Arguments go through as they came, and results go straight back, including the
 * registrations, which the caller has to hold. getMainMenuIcon is the exception that reshapes its
 * result.
 */
#include "HovraAppAppDelegate.h"

#include "Classes/appstate/AppState.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Classes/appstate/DocumentFiles.h"
#include "Classes/appstate/MainMenuIcons.h"
#include "Classes/appstate/OwnMenuEntries.h"
#include "Classes/appstate/PasswordPrompt.h"
#include "Classes/appstate/ReplacementImages.h"
#include "Classes/appstate/RunningTasks.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Image/Image.h"

namespace hv {

Value HovraAppAppDelegate::getAppStateForKey(const Value& key) { return AppState::get(key); }

// The value comes before the key, as AppState::add takes them. Both are of type Value, so swapped
// arguments would still compile.
void HovraAppAppDelegate::addAppState(const Value& value, const Value& key, bool store) {
    AppState::add(value, key, store);
}

void HovraAppAppDelegate::removeAppStateForKey(const Value& key, bool store) { AppState::remove(key, store); }

void HovraAppAppDelegate::storeAppStates() { AppState::store(); }

// The result is a string of its own, so it stays valid after the text behind token and defaultText
// is gone.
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

// The mask is a set of flag bits, so one call can enter several groups of entries at once.
// HovraMenuItems, for one, tests each entry's flag against it.
void HovraAppAppDelegate::initHovraMenuItems(int mask, const Value& original) { OwnMenuEntries::enter(mask, original); }

void HovraAppAppDelegate::removeHovraMenuItems(int mask) { OwnMenuEntries::takeOut(mask); }

// Only a raw pointer is handed on, so the object behind it must outlive its use as the installed
// entries.
Registration HovraAppAppDelegate::setOwnMenuEntries(OwnMenuEntries* entries) { return OwnMenuEntries::install(entries); }

void HovraAppAppDelegate::invalidateMenu4Key(const Value& key) { OwnMenuEntries::invalidateIcon(key); }

// A menu without an icon gives an empty Value, so callers should test the result before they treat
// it as an image.
Value HovraAppAppDelegate::getMainMenuIcon(const Value& menuId) {
    std::shared_ptr<Image> icon = MainMenuIcons::icon(menuId);
    return icon ? Value::object(icon) : Value();
}

// The image comes first and the id second, and the compiler can't tell the two Values apart.
void HovraAppAppDelegate::setMainMenuIcon(const Value& image, const Value& menuId) {
    MainMenuIcons::setIcon(image, menuId);
}

// This is a reference and not a copy: a caller that needs the list as it stands now must copy it.
const std::vector<std::string>& HovraAppAppDelegate::invalidatedMenuKeys() { return OwnMenuEntries::invalidatedIcons(); }

bool HovraAppAppDelegate::writeApplicationData(const std::vector<uint8_t>& data, const std::string& fileName) {
    return DocumentFiles::write(data, fileName);
}

// Test the optional before using it; an empty optional is not the same as a vector of zero bytes.
std::optional<std::vector<uint8_t>> HovraAppAppDelegate::applicationDataFromFile(const std::string& fileName) {
    return DocumentFiles::read(fileName);
}

void HovraAppAppDelegate::deleteApplicationDataFile(const std::string& fileName) { DocumentFiles::remove(fileName); }

std::string HovraAppAppDelegate::UUID() { return DeviceIdentity::UUID(); }

std::string HovraAppAppDelegate::MAC() { return DeviceIdentity::MAC(); }

void HovraAppAppDelegate::setMAC(const std::string& mac) { DeviceIdentity::setMAC(mac); }

void HovraAppAppDelegate::setGivenMAC(const std::string& mac) { DeviceIdentity::setGivenMAC(mac); }

bool HovraAppAppDelegate::doesMultitask() { return DeviceIdentity::doesMultitask(); }

std::string HovraAppAppDelegate::bundleVersion() { return DeviceIdentity::bundleVersion(); }

Value HovraAppAppDelegate::replacementImages() { return ReplacementImages::table(); }

void HovraAppAppDelegate::setFinishedLaunchingInPortrait() { DeviceIdentity::setFinishedLaunchingInPortrait(); }

bool HovraAppAppDelegate::didFinishLaunchingInPortrait() { return DeviceIdentity::didFinishLaunchingInPortrait(); }

void HovraAppAppDelegate::addRunningTask(const void* task) { RunningTasks::add(task); }

void HovraAppAppDelegate::removeRunningTask(const void* task) { RunningTasks::remove(task); }

void HovraAppAppDelegate::cancelRunningTasks() { RunningTasks::cancelAll(); }

// hasRunningTask in the header is derived from this count: 0 gives false, 1 or more gives true.
size_t HovraAppAppDelegate::runningTaskCount() { return RunningTasks::count(); }

Registration HovraAppAppDelegate::setPasswordPromptProvider(std::function<PasswordPrompt*()> provider) {
    return PasswordPrompt::setProvider(std::move(provider));
}

}  // namespace hv
