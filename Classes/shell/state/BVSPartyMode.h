#pragma once

#include "Platform/Foundation/Value.h"

namespace hv {

// Party mode's restrictions, which every screen and model that plays, edits
// the playlist or manages players asks before offering it. Each query reads
// the stored settings anew. (The settings screen that changes them belongs
// to the shell above.) Main thread only.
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
};

}  // namespace hv
