#include "BVSPartyMode.h"

#include "Classes/server/helpers/NSDictionaryHovra.h"
#include "AppState.h"

namespace hv {

namespace {

// A stored switch: a number or a text answers its truth; anything else is
// the fallback.
bool storedSwitch(const char* key, bool fallback) {
    Value stored = AppState::get(Value(key));
    return stored.isNumber() || stored.isString() ? stored.boolValue() : fallback;
}

}  // namespace

bool BVSPartyMode::isEnabled() { return storedSwitch("partyModeEnabled", false); }

bool BVSPartyMode::blockPlay() { return isEnabled() && !storedSwitch("PartyModeKidsMode", false); }

bool BVSPartyMode::blockPlayerManagement() {
    return isEnabled() && storedSwitch("PartyModeBlockPlayerManagement", true);
}

Value BVSPartyMode::ignoreItems() {
    Value hidden = Value::dictionary();
    if (!isEnabled()) return hidden;
    Value stored = AppState::get(Value("partyModeIgnoreItems"));
    if (stored.isDictionary()) hidden = stored.deepCopy();
    if (blockPlayerManagement()) hidden.setObject(Value::dictionary(), "settingsPlayer");
    return hidden;
}

}  // namespace hv
