/*
 * Works out what party mode forbids by combining stored switches on each call, so a changed
 * setting counts from the next query on without a refresh. The block queries and ignoreItems all
 * depend on isEnabled, which leaves the other switches and the block list without effect while
 * party mode is off. setDefaults belongs at launch, before the queries are relied on: it registers
 * the switch defaults and fills in the first block list.
 */
#include "BVSPartyMode.h"

#include "AppState.h"
#include "BVSettings.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "StringTable.h"

namespace hv {

namespace {

constexpr const char* kIgnoreItemsKey = "partyModeIgnoreItems";

// A stored switch (or its registered default): a number or a text answers
// its truth; anything else counts as off.
bool storedSwitch(const char* key) {
    Value stored = AppState::get(Value(key));
    return (stored.isNumber() || stored.isString()) && stored.boolValue();
}

SettingsRow partyRow(const char* text, const char* help, const char* key, std::optional<int> defaultValue) {
    return SettingsRow{StringTable::text(text, text), StringTable::text(help, help), key, defaultValue, false};
}

HookSlot<BVSPartyMode::KnownMenus>& knownMenusSlot() {
    static HookSlot<BVSPartyMode::KnownMenus> slot;
    return slot;
}

}  // namespace

bool BVSPartyMode::isEnabled() { return storedSwitch("partyModeEnabled"); }

// Kids mode lifts only this block: with party mode on and "PartyModeKidsMode" stored as 1,
// blockPlay is false while ignoreItems still returns the entries to hide.
bool BVSPartyMode::blockPlay() { return isEnabled() && !storedSwitch("PartyModeKidsMode"); }

bool BVSPartyMode::blockPlaylist() { return isEnabled() && storedSwitch("PartyModeBlockPlaylistManagement"); }

bool BVSPartyMode::blockPlayerManagement() { return isEnabled() && storedSwitch("PartyModeBlockPlayerManagement"); }

Value BVSPartyMode::ignoreItems() {
    Value hidden = Value::dictionary();
    if (!isEnabled()) return hidden;
    // The deep copy keeps the key added below, and edits by the caller, out of the stored list.
    if (Value stored = _ignoreItems()) hidden = stored.deepCopy();
    // The value can be empty because the key alone marks an entry as hidden. A stored list holding
    // just "randomplay" comes back with two keys while player management is blocked.
    if (blockPlayerManagement()) hidden.setObject(Value::dictionary(), "settingsPlayer");
    return hidden;
}

Value BVSPartyMode::_ignoreItems() {
    Value stored = AppState::get(Value(kIgnoreItemsKey));
    // A stored value of another type also reads as nil, so setDefaults replaces it with the
    // default list.
    return stored.isDictionary() ? stored : Value();
}

void BVSPartyMode::_writeIgnoreItems(const Value& items) { AppState::add(items, Value(kIgnoreItemsKey)); }

const std::vector<SettingsRow>& BVSPartyMode::settings() {
    // Built at the first call and then kept, so texts loaded into the string table later do not
    // change these rows.
    static const std::vector<SettingsRow> rows = {
        partyRow("Block Player Management",
                 "When set to ON, Hovra will not allow management of players, such as synchronization or server "
                 "switching",
                 "PartyModeBlockPlayerManagement", 1),
        partyRow("Block Playlist Management",
                 "When set to ON, Hovra will not allow management of the current playlist such as reordering or "
                 "deleting tracks. Even if this setting is OFF playlist trashing and playlist saving will not be "
                 "allowed.",
                 "PartyModeBlockPlaylistManagement", std::nullopt),
        partyRow("Only Block Certain Menu Items",
                 "When set to ON, Hovra will only block the menu items configured below. This would be more like a "
                 "'Kids Mode' than a Party Mode. By default, Hovra also blocks immediately playing items, trashing "
                 "the playlist, and changing shuffle mode.",
                 "PartyModeKidsMode", std::nullopt),
    };
    return rows;
}

void BVSPartyMode::setDefaults() {
    BVSettings::registerAndAnnounceDefaults(settings());
    // The list is built from the menus known at this moment. A known-menus hook installed later
    // does not alter a list already written.
    if (!_ignoreItems()) _writeIgnoreItems(defaultIgnoreItems());
}

Value BVSPartyMode::defaultIgnoreItems() {
    static const std::pair<const char*, const char*> kDefaults[] = {
        {"opmlappgallery", "App Gallery"},
        {"randomplay", "Random Mix"},
        {"dynamicplaylist", "Dynamic Playlists"},
        {"pluginSrvrPowerCtrlMenu", "Server Power Control"},
        {"pluginFoobarActivateSomething", "Spicefly SugarCube"},
        {"pluginSynchronizer", "The Synchronizer"},
    };
    Value known = knownMenus();
    Value items = Value::dictionary();
    for (const auto& [id, text] : kDefaults) {
        // The hook's answer is checked before it is indexed, as it may be something other than a
        // dictionary. A known id contributes its whole item, copied so that the menus' own stays
        // separate; without a hook "randomplay" becomes {"text": "Random Mix"}.
        Value menu = known.isDictionary() ? known[id] : Value();
        items.setObject(menu.isDictionary() ? menu.deepCopy() : Value::dictionary({{"text", text}}), id);
    }
    return items;
}

Registration BVSPartyMode::setKnownMenusHook(KnownMenus hook) { return knownMenusSlot().install(std::move(hook)); }

Value BVSPartyMode::knownMenus() {
    const KnownMenus& hook = knownMenusSlot().get();
    return hook ? hook() : Value::dictionary();
}

}  // namespace hv
