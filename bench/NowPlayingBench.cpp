// The now-playing panel on a window: a player status that changes the
// track, the elapsed time and the playlist index, from the player model
// through the panel's handlers to the repainted frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Classes/server/HVPlayer.h"
#include "Platform/UI/Window.h"
#include "bench/PanelWorld.h"
#include "bench/ShowsText.h"

namespace hv {
namespace {

// A status in the recorded shape of a playing player's ("status - 1"), at
// the track of the index.
Value playingStatus(int index) {
    static const char* titles[] = {"Study in A", "Study in B", "Study in C"};
    Value track = Value::dictionary({{"playlist index", index},
                                     {"id", 4 + index},
                                     {"title", titles[index]},
                                     {"album", "Sine Studies"},
                                     {"artist", "Peer Tone Ensemble"},
                                     {"coverart", "0"},
                                     {"remote", "0"},
                                     {"type", "flc"}});
    return Value::dictionary({{"player_name", "Kitchen"},
                              {"mode", "play"},
                              {"power", 1},
                              {"mixer volume", 50},
                              {"playlist_tracks", 3},
                              {"playlist_cur_index", std::to_string(index)},
                              {"time", 4.02 + index},
                              {"duration", 15 + index},
                              {"playlist_loop", Value::array({track})}});
}

void BM_NowPlayingStatusToFrame(benchmark::State& state) {
    PanelWorld world;
    Value statuses[] = {playingStatus(0), playingStatus(1), playingStatus(2)};
    world.player->playerUpdate(statuses[1]);
    world.window->display();
    if (!showsText(*world.window, "Study in B") || !showsText(*world.window, "2 of 3")) {
        state.SkipWithError("the panel does not show the player's status");
        return;
    }
    int next = 0;
    for (auto _ : state) {
        world.player->playerUpdate(statuses[next]);
        benchmark::DoNotOptimize(world.window->display());
        next = (next + 1) % 3;
    }
}

BENCHMARK(BM_NowPlayingStatusToFrame)->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace
}  // namespace hv
