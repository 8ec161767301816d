#pragma once

#include <memory>

#include "Classes/nowplaying/HVNowPlayingPad.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Window.h"
#include "bench/PlayerWorldTeardown.h"

namespace hv {

// Nothing listens there: the player's commands and status subscription
// stay unsent, so only what a benchmark hands over reaches the player.
inline constexpr const char* kPanelWorldServer = "127.0.0.1:1";

// The panel alone on a window, following the current player.
struct PanelWorld {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Window> window;
    std::shared_ptr<HVServer> server;
    std::shared_ptr<HVNowPlayingPad> panel;
    HVPlayer* player = nullptr;

    PanelWorld() {
        Clock::install(clock);
        window = std::make_shared<Window>();
        server = HVServer::initWithURLString(kPanelWorldServer);
        player = HVPlayer::HVPlayerWithID("00:04:20:12:34:56", server.get());
        HVSyncedPlaylist::syncedPlaylistWithMaster(player, {});
        panel = std::make_shared<HVNowPlayingPad>();
        panel->view().setFrame({0, 318, 240, 430});
        window->addSubview(panel->viewPointer());
        HVPlayer::setCurrentPlayer(player);
        RunLoop::main().drain();
        window->display();
    }
    ~PanelWorld() {
        panel.reset();
        window.reset();
        tearDownPlayerWorld();
    }
};

}  // namespace hv
