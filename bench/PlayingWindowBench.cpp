// The program in its window with the current player playing and the now-playing
// panel in view, then with that player stopped. The panel's progress slider
// moves to the elapsed time every second: on a track of an hour it moves less
// than a point and is set without a glide; on a track of a minute it glides
// there (0.2 s, some 2.5 points). For each, the frames the window repaints per
// second (on average, and the most in any one second) and the processor time
// the program uses per second (the whole process less the fake server's
// thread). After 5 s of start-up and 1 s with the player chosen, 10 s are
// counted playing the long track, then, 1 s after the track became a minute
// long, 10 s playing it, then, 2 s after the stop, 10 s stopped. In-process,
// on the display the environment names, else on a virtual X server of the
// benchmark's own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>

#include "Classes/server/HVPlayer.h"
#include "Classes/tutorials/HVHPadMain.h"
#include "Platform/Foundation/RunLoop.h"
#include "bench/BenchAudio.h"
#include "bench/ProgramInWindow.h"
#include "bench/ShowsText.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {
namespace {

using Seconds = std::chrono::duration<double>;

constexpr Seconds kPlayerStartUp{5};
constexpr Seconds kPlayerCounted{10};
// For the panel to show the player chosen.
constexpr Seconds kPlayerChosen{1};
// For the program to hear that the player stopped and to come to rest.
constexpr Seconds kPlayerStopping{2};
constexpr const char* kFirstTitle = "Study in A";
// Tracks long enough that none ends while the benchmark counts; on the long
// one a second moves the slider's thumb less than a point, on the short one more.
constexpr int kLongTrack = 3600;
constexpr int kShortTrack = 60;

void setTrackLength(FakePlayer& player, int seconds) {
    for (size_t i = 0; i < player.playlist.count(); ++i)
        player.playlist.objectAtIndex(i).setObject(Value(seconds), "duration");
}

// What the window did over a stretch of time.
struct Tally {
    long frames = 0;
    long mostInASecond = 0;
    double cpuSeconds = 0;
};

// The program launched in its window against a fake server whose one
// player, the current one, plays a playlist.
class PlayingWindowWorld {
public:
    PlayingWindowWorld() {
        kitchen.playlist = FakePlayer::sampleAlbum();
        setTrackLength(kitchen, kLongTrack);
        kitchen.mode = "play";
        fake.playerModel().addPlayer(kitchen);
        if (!ProgramInWindow::displayAvailable() || !fake.start()) return;
        // Its main tutorial seen: nothing covers the window.
        HovraAppAppDelegate::addAppState("1.0", HVHPadMain::kHelpKey);
        ready = program.launch(fake.baseURL());
    }
    bool panelShows(const std::string& title) { return showsText(program.delegate->window(), title); }
    // As a person picks the player, whichever one an earlier launch in this
    // process left the program on.
    void chooseKitchen() {
        if (HVPlayer* player = HVPlayer::findPlayer(kitchen.id)) HVPlayer::setCurrentPlayer(player);
    }

    // Runs the program for that long, noting when each frame was repainted.
    Tally run(Seconds span) {
        using Clock = std::chrono::steady_clock;
        Tally tally;
        std::deque<Clock::time_point> lastSecond;
        long counted = program.host->repaintCount();
        double cpuBefore = processCpuSeconds(), serverBefore = fake.threadCpuSeconds();
        auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(span);
        for (auto now = Clock::now(); now < end; now = Clock::now()) {
            RunLoop::main().runOnce(Seconds(end - now).count());
            now = Clock::now();
            for (; counted < program.host->repaintCount(); ++counted, ++tally.frames) lastSecond.push_back(now);
            while (!lastSecond.empty() && now - lastSecond.front() > Seconds(1)) lastSecond.pop_front();
            tally.mostInASecond = std::max(tally.mostInASecond, long(lastSecond.size()));
        }
        tally.cpuSeconds = processCpuSeconds() - cpuBefore - (fake.threadCpuSeconds() - serverBefore);
        return tally;
    }

    FakeMusicServer fake;
    FakePlayer kitchen = FakePlayer::kitchen();
    ProgramInWindow program;
    bool ready = false;
};

// The player's mode as the program knows it, once it does.
bool currentPlayerIn(const std::string& mode) {
    HVPlayer* current = HVPlayer::currentPlayer();
    return current && current->mode() == mode;
}

void reportTally(benchmark::State& state, const std::string& name, const Tally& tally) {
    double seconds = kPlayerCounted.count();
    state.counters[name + "_frames_per_s"] = double(tally.frames) / seconds;
    state.counters[name + "_most_frames_in_1s"] = double(tally.mostInASecond);
    state.counters[name + "_cpu_percent"] = tally.cpuSeconds / seconds * 100.0;
}

void BM_PlayerInWindow(benchmark::State& state) {
    PlayingWindowWorld world;
    if (!world.ready) return state.SkipWithError("the window or the fake server did not come up");
    Tally playing, gliding, stopped;
    for (auto _ : state) {
        world.run(kPlayerStartUp);
        world.chooseKitchen();
        world.run(kPlayerChosen);
        if (!world.panelShows(kFirstTitle) || !currentPlayerIn("play"))
            return state.SkipWithError("the panel does not show the track playing");
        playing = world.run(kPlayerCounted);
        world.fake.playerModel().changePlayer(world.kitchen.id,
                                              [](FakePlayer& player) { setTrackLength(player, kShortTrack); });
        world.run(kPlayerChosen);
        gliding = world.run(kPlayerCounted);
        world.fake.playerModel().changePlayer(world.kitchen.id, [](FakePlayer& player) { player.mode = "stop"; });
        world.run(kPlayerStopping);
        if (!world.panelShows(kFirstTitle) || !currentPlayerIn("stop"))
            return state.SkipWithError("the panel does not show the track stopped");
        stopped = world.run(kPlayerCounted);
        state.SetIterationTime(3 * kPlayerCounted.count());
    }
    reportTally(state, "playing", playing);
    reportTally(state, "gliding", gliding);
    reportTally(state, "stopped", stopped);
}

BENCHMARK(BM_PlayerInWindow)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace hv
