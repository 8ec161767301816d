#include "BVSPartyMode.h"

#include "Classes/server/helpers/NSDictionaryHovra.h"
#include "AppState.h"

namespace hv {

namespace {

// A stored switch (or its registered default): a number or a text answers
// its truth; anything else counts as off.
bool storedSwitch(const char* key) {
    Value stored = AppState::get(Value(key));
    return (stored.isNumber() || stored.isString()) && stored.boolValue();
}

}  // namespace

bool BVSPartyMode::isEnabled() { return storedSwitch("partyModeEnabled"); }

bool BVSPartyMode::blockPlay() { return isEnabled() && !storedSwitch("PartyModeKidsMode"); }

bool BVSPartyMode::blockPlaylist() { return isEnabled() && storedSwitch("PartyModeBlockPlaylistManagement"); }

bool BVSPartyMode::blockPlayerManagement() { return isEnabled() && storedSwitch("PartyModeBlockPlayerManagement"); }

Value BVSPartyMode::ignoreItems() {
    Value hidden = Value::dictionary();
    if (!isEnabled()) return hidden;
    if (Value stored = _ignoreItems()) hidden = stored.deepCopy();
    if (blockPlayerManagement()) hidden.setObject(Value::dictionary(), "settingsPlayer");
    return hidden;
}

Value BVSPartyMode::_ignoreItems() {
    Value stored = AppState::get(Value("partyModeIgnoreItems"));
    return stored.isDictionary() ? stored : Value();
}

}  // namespace hv
