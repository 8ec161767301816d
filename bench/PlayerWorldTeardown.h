#pragma once

#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"

namespace hv {

// What a benchmark's world of a server and its players leaves behind, once
// its screens are gone: the players, groups and servers, the loop's pending
// work and the installed clock.
inline void tearDownPlayerWorld() {
    HVSyncedPlaylist::resetClassStateForTesting();
    HVPlayer::resetClassStateForTesting();
    HVServer::resetClassStateForTesting();
    RunLoop::main().drain();
    RunLoop::main().discardPending();
    Clock::install(nullptr);
}

}  // namespace hv
