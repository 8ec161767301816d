#pragma once

#include <optional>

#include "tests/support/FakeCommandTable.h"

namespace hv {

// The menus a server of the family (7.9.1) makes for a player: the player's
// settings (alarm clock, sleep, synchronisation, crossfade, volume
// adjustment, Last.fm, "Don't Stop The Music"), the random mix's choices,
// the rescan menu, the apps, library views, remote libraries and image
// browser, and the server's information. Its home menu marks most of them
// with "player":0 in their action. Each answers as recorded from a real
// server in tests/data/player-menus: asked without a player, refused with
// the recorded error ("invalid request: Missing client!"; the rescan menu's
// "request failed with error: Bad dispatch!"), or, for the server's
// information, its menu without the player's rows; asked for a player, the
// recorded menu, paged by the start and size words that follow the command.
// While the library is being scanned, the rescan menu's row that starts a
// scan ("Rescan Music Library") says "Server now rescanning..." instead,
// and does nothing. Any thread.
class FakePlayerMenus {
public:
    // The answer to one of these menus' commands; nothing for any other.
    static std::optional<FakeReply> answer(const FakeCommand& command, bool scanning);
};

}  // namespace hv
