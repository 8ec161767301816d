// The players page in the now-playing panel's popover: 5 servers with 60
// players, the current server's 20 in 10 groups. Opening the popover, frame
// by frame at 60 Hz through its fade; and one player's volume change, from
// the player model through the page's observer to the repainted frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "Classes/nowplaying/HVNowPlayingPad.h"
#include "Classes/nowplaying/MPBase.h"
#include "Classes/nowplaying/NPUIMultiPlayer.h"
#include "Classes/nowplaying/NPUISmallVolumeSlider.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/Window.h"
#include "bench/PlayerWorldTeardown.h"

namespace hv {
namespace {

constexpr int kServers = 5;
constexpr int kCurrentPlayers = 20;
constexpr int kOtherPlayers = 10;

std::string multiPlayerBenchId(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "bb:00:00:00:%02x:%02x", n / 256, n % 256);
    return text;
}

// The panel on a window with its players page, over servers nothing listens
// on: the players' commands stay unsent, and only the model's changes below
// reach the page.
struct MultiPlayerWorld {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Window> window;
    std::vector<std::shared_ptr<HVServer>> servers;
    std::shared_ptr<HVNowPlayingPad> panel;
    std::vector<HVPlayer*> current;

    MultiPlayerWorld() {
        Clock::install(clock);
        window = std::make_shared<Window>();
        for (int s = 0; s < kServers; ++s)
            servers.push_back(HVServer::initWithURLString("127.0.0.1:" + std::to_string(s + 1)));
        HVServer::setCurrentServer(servers[0].get());
        int n = 0;
        for (int p = 0; p < kCurrentPlayers; ++p) current.push_back(player(n++, servers[0].get()));
        for (int g = 0; g < kCurrentPlayers; g += 2)
            HVSyncedPlaylist::syncedPlaylistWithMaster(current[size_t(g)], {current[size_t(g) + 1]});
        for (int s = 1; s < kServers; ++s)
            for (int p = 0; p < kOtherPlayers; ++p) player(n++, servers[size_t(s)].get());
        panel = std::make_shared<HVNowPlayingPad>();
        panel->view().setFrame({0, 318, 240, 430});
        window->addSubview(panel->viewPointer());
        HVPlayer::setCurrentPlayer(current.front());
        RunLoop::main().drain();
        window->display();
    }
    ~MultiPlayerWorld() {
        panel.reset();
        window.reset();
        MPBase::resetClassStateForTesting();
        tearDownPlayerWorld();
    }
    HVPlayer* player(int n, HVServer* server) {
        HVPlayer* made = HVPlayer::HVPlayerWithID(multiPlayerBenchId(n), server);
        made->setName("Player " + std::to_string(n));
        made->setModel("squeezeplay");
        made->setIsplayer(true);
        made->setPower(SwitchOn);
        made->setVolFeatures(8);
        made->setVolume(50);
        if (server == servers[0].get()) HVSyncedPlaylist::syncedPlaylistWithMaster(made, {});
        return made;
    }
    bool pageShown() {
        PopoverController* popover = panel->multiPlayerPopover();
        return popover && popover->isPopoverVisible();
    }
    // One frame: the clock moves on, the loop turns, the window repaints.
    // Its duration in seconds.
    double frame() {
        auto start = std::chrono::steady_clock::now();
        clock->advance(Window::kFrameInterval);
        RunLoop::main().drain();
        window->display();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

// Each iteration opens the popover and runs the frames of its fade, then
// closes it (untimed). Reported: the mean frame, the slowest frame of the
// run's first opening (images decoded and drawn for the first time) and
// the slowest of the later ones.
void BM_MultiPlayerPageOpening(benchmark::State& state) {
    MultiPlayerWorld world;
    double firstSlowest = 0;
    double slowest = 0;
    double total = 0;
    int frames = 0;
    bool first = true;
    for (auto _ : state) {
        double elapsed = 0;
        auto start = std::chrono::steady_clock::now();
        world.panel->showMultiPlayerScreen();
        RunLoop::main().drain();
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (int f = 0; f < 24; ++f) {
            double took = world.frame();
            double& worst = first ? firstSlowest : slowest;
            worst = std::max(worst, took);
            elapsed += took;
            ++frames;
        }
        total += elapsed;
        state.SetIterationTime(elapsed);
        if (!world.pageShown()) {
            state.SkipWithError("the players page did not open");
            return;
        }
        world.panel->showMultiPlayerScreen();
        for (int f = 0; f < 24; ++f) world.frame();
        first = false;
    }
    state.counters["first_opening_slowest_ms"] = firstSlowest * 1000;
    state.counters["slowest_frame_ms"] = slowest * 1000;
    state.counters["mean_frame_ms"] = frames ? total / frames * 1000 : 0;
}

BENCHMARK(BM_MultiPlayerPageOpening)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// A visible player's volume changes; the page redraws its row.
void BM_MultiPlayerVolumeChangeToFrame(benchmark::State& state) {
    MultiPlayerWorld world;
    world.panel->showMultiPlayerScreen();
    for (int f = 0; f < 30; ++f) world.frame();
    auto& page = dynamic_cast<NPUIMultiPlayer&>(*world.panel->playersPage());
    HVPlayer* changing = world.current[1];
    auto* row = page.tableView().cellForRowAtIndexPath({0, 3});
    auto* slider = row ? dynamic_cast<NPUISmallVolumeSlider*>(row->viewWithTag(MPBase::kSliderTag)) : nullptr;
    changing->setVolume(31);
    if (!slider || slider->value() != 31) {
        state.SkipWithError("the changed player's row does not show its volume");
        return;
    }
    float volume = 30;
    for (auto _ : state) {
        changing->setVolume(volume);
        benchmark::DoNotOptimize(world.window->display());
        volume = volume == 30 ? 70 : 30;
    }
}

BENCHMARK(BM_MultiPlayerVolumeChangeToFrame)->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace
}  // namespace hv
