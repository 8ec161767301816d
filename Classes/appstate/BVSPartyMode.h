#pragma once

#include <functional>
#include <vector>

#include "Platform/Foundation/HookSlot.h"
#include "Platform/Foundation/Value.h"
#include "SettingsRow.h"

namespace hv {

// Party mode's restrictions, which every screen and model that plays, edits
// the playlist or manages players asks before offering it. Each query reads
// the stored settings anew. Its settings table and launch defaults are here
// too; the screen that changes them, the password gate and the switching
// stand above the server model. Main thread only.
class BVSPartyMode {
public:
    // The stored "partyModeEnabled".
    static bool isEnabled();
    // Party mode blocks whatever plays at once ("PartyModeKidsMode" off).
    static bool blockPlay();
    // No editing of the current playlist ("PartyModeBlockPlaylistManagement").
    static bool blockPlaylist();
    // No management of players ("PartyModeBlockPlayerManagement", on by its
    // registered default).
    static bool blockPlayerManagement();
    // A new dictionary whose keys are the menu entry ids to hide: empty
    // without party mode; else the stored "partyModeIgnoreItems" and, while
    // player management is blocked, "settingsPlayer".
    static Value ignoreItems();
    // The stored "partyModeIgnoreItems" when it is a dictionary, else nil.
    static Value _ignoreItems();
    // Stores the block list (not written to disk until the next store).
    static void _writeIgnoreItems(const Value& items);

    // The three switches of party mode's screen.
    static const std::vector<SettingsRow>& settings();
    // Registers and announces the switches' defaults, and writes the default
    // block list when none is stored (a stored one, even empty, is kept).
    static void setDefaults();
    // The default block list: id -> {"text": ...}, or the known menu's own
    // item where the menus know the id.
    static Value defaultIgnoreItems();

    // Every menu item the menus know, by id (the menus above install it;
    // without it none is known).
    using KnownMenus = std::function<Value()>;
    [[nodiscard]] static Registration setKnownMenusHook(KnownMenus hook);
    static Value knownMenus();
};

}  // namespace hv
