// The program in its window with the current player playing and the now-playing
// panel in view, then with that player stopped. The panel's progress slider
// moves to the elapsed time every second: on a track of an hour it moves less
// than a point and is set without a glide; on a track of a minute it glides
// there (0.2 s, some 2.5 points). For each, the frames the window repaints per
// second (on average, and the most in any one second), the frames of the
// display's clock the program asks for per second whether or not they change
// anything, and the processor time the program uses per second (the whole
// process less the fake server's thread).
// After 5 s of start-up and 1 s with the player chosen, 10 s are counted
// playing the long track; then, 2 s after the screen saver was opened and
// 1 s after it was closed, 10 s more; then, 2 s after the main screen's
// tutorial was opened and 1 s after it was skipped, 10 s more; then, 1 s
// after the track became a minute long, 10 s playing it; then, 2 s after the
// stop, 10 s stopped. In-process, on the display the environment names, else
// on a virtual X server of the benchmark's own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>

#include "Classes/nowplaying/HVNowPlayingPad.h"
#include "Classes/nowplaying/HVNowPlayingScreenSaver.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/tutorials/HVHBase.h"
#include "Classes/tutorials/HVHPadMain.h"
#include "Classes/tutorials/Tutorials.h"
#include "Platform/Foundation/RunLoop.h"
#include "bench/BenchAudio.h"
#include "bench/ProgramInWindow.h"
#include "bench/RecordedHomeMenu.h"
#include "bench/ShowsText.h"
#include "tests/support/FakeMenus.h"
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
// A screen looked at before it is closed, and the closing's own motion.
constexpr Seconds kScreenLookedAt{2};
constexpr Seconds kScreenClosing{1};
constexpr const char* kFirstTitle = "Study in A";
// Tracks long enough that none ends while the benchmark counts; on the long
// one a second moves the slider's thumb less than a point, on the short one more.
constexpr int kLongTrack = 3600;
constexpr int kShortTrack = 60;

void setTrackLength(FakePlayer& player, int seconds) {
    for (size_t i = 0; i < player.playlist.count(); ++i)
        player.playlist.objectAtIndex(i).setObject(Value(seconds), "duration");
}

// Lyrics the screen saver's lyrics page scrolls with the song: longer than
// the page, so that on the long track it moves on a point every second or two.
void giveLyrics(FakeMusicServer& server, const FakePlayer& player) {
    std::string words;
    for (int line = 0; line < 200; ++line) words += "Line " + std::to_string(line) + " of the song\n";
    for (size_t i = 0; i < player.playlist.count(); ++i) {
        int track = player.playlist.objectAtIndex(i)["id"].intValue();
        server.playerModel().setSongLyrics(std::to_string(track), words);
    }
}

// What the window did over a stretch of time.
struct Tally {
    long frames = 0;
    long mostInASecond = 0;
    long asked = 0;
    double cpuSeconds = 0;
};

// The program launched in its window against a fake server whose one
// player, the current one, plays a playlist, and which serves the home menu
// a real server sent.
class PlayingWindowWorld {
public:
    PlayingWindowWorld() {
        kitchen.playlist = FakePlayer::sampleAlbum();
        setTrackLength(kitchen, kLongTrack);
        kitchen.mode = "play";
        fake.playerModel().addPlayer(kitchen);
        giveLyrics(fake, kitchen);
        // Served as a real server serves it, so the program settles.
        Value menu = recordedHomeMenu();
        if (!menu.isArray()) return;
        FakeMenus(fake).serveMainMenu(menu);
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
    // As a person taps the panel's cover, looks at the screen saver and
    // closes it; whether it showed.
    bool openAndCloseScreenSaver() {
        auto panel = std::dynamic_pointer_cast<HVNowPlayingPad>(program.delegate->getNowPlaying());
        if (!panel) return false;
        panel->presentScreenSaver();
        run(kScreenLookedAt);
        HVNowPlayingScreenSaver* saver = panel->screenSaver();
        if (!saver || !saver->view().window()) return false;
        saver->dismissMe();
        run(kScreenClosing);
        return !saver->view().window();
    }
    // As a person opens the main screen's tutorial from the help page, lets
    // its first page play and skips the rest; whether it showed.
    bool skipTutorial() {
        std::shared_ptr<HVHBase> tutorial = Tutorials::present(Tutorial::MainScreen);
        if (!tutorial) return false;
        run(kScreenLookedAt);
        if (!tutorial->view().window()) return false;
        tutorial->dismissMe();
        run(kScreenClosing);
        return !tutorial->view().window();
    }

    // Runs the program for that long, noting when each frame was repainted.
    Tally run(Seconds span) {
        using Clock = std::chrono::steady_clock;
        Tally tally;
        std::deque<Clock::time_point> lastSecond;
        long counted = program.host->repaintCount();
        long askedBefore = program.host->frameCount();
        double cpuBefore = processCpuSeconds(), serverBefore = fake.threadCpuSeconds();
        auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(span);
        for (auto now = Clock::now(); now < end; now = Clock::now()) {
            RunLoop::main().runOnce(Seconds(end - now).count());
            now = Clock::now();
            for (; counted < program.host->repaintCount(); ++counted, ++tally.frames) lastSecond.push_back(now);
            while (!lastSecond.empty() && now - lastSecond.front() > Seconds(1)) lastSecond.pop_front();
            tally.mostInASecond = std::max(tally.mostInASecond, long(lastSecond.size()));
        }
        tally.asked = program.host->frameCount() - askedBefore;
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
    state.counters[name + "_asked_per_s"] = double(tally.asked) / seconds;
    state.counters[name + "_cpu_percent"] = tally.cpuSeconds / seconds * 100.0;
}

void BM_PlayerInWindow(benchmark::State& state) {
    PlayingWindowWorld world;
    if (!world.ready) return state.SkipWithError("the window, the fake server or its recorded home menu did not come up");
    Tally playing, saverClosed, tutorialSkipped, gliding, stopped;
    for (auto _ : state) {
        world.run(kPlayerStartUp);
        world.chooseKitchen();
        world.run(kPlayerChosen);
        if (!world.panelShows(kFirstTitle) || !currentPlayerIn("play"))
            return state.SkipWithError("the panel does not show the track playing");
        playing = world.run(kPlayerCounted);
        if (!world.openAndCloseScreenSaver()) return state.SkipWithError("the screen saver did not come and go");
        saverClosed = world.run(kPlayerCounted);
        if (!world.skipTutorial()) return state.SkipWithError("the tutorial did not come and go");
        tutorialSkipped = world.run(kPlayerCounted);
        world.fake.playerModel().changePlayer(world.kitchen.id,
                                              [](FakePlayer& player) { setTrackLength(player, kShortTrack); });
        world.run(kPlayerChosen);
        gliding = world.run(kPlayerCounted);
        world.fake.playerModel().changePlayer(world.kitchen.id, [](FakePlayer& player) { player.mode = "stop"; });
        world.run(kPlayerStopping);
        if (!world.panelShows(kFirstTitle) || !currentPlayerIn("stop"))
            return state.SkipWithError("the panel does not show the track stopped");
        stopped = world.run(kPlayerCounted);
        state.SetIterationTime(5 * kPlayerCounted.count());
    }
    reportTally(state, "playing", playing);
    reportTally(state, "saver_closed", saverClosed);
    reportTally(state, "tutorial_skipped", tutorialSkipped);
    reportTally(state, "gliding", gliding);
    reportTally(state, "stopped", stopped);
}

BENCHMARK(BM_PlayerInWindow)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace hv
