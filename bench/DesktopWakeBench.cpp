// The window shown again after it was put away (unmapped through the X
// server, as minimising does), and the process continued after Ctrl-Z
// (SIGCONT, its window exposed meanwhile as the desktop leaves a stopped
// process's window), each to the window's first frame, with the program
// against a server of five players: the wake and the reconnection to the
// server happen behind that frame. Real time, on a virtual X server (or
// the display the environment names).

#include <benchmark/benchmark.h>

#include <csignal>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/DesktopLifeCycle.h"
#include "Platform/UI/JobControlSignals.h"
#include "Platform/UI/SharedApplication.h"
#include "bench/ProgramInWindow.h"
#include "bench/WindowBenchDisplay.h"
#include "tests/UI/XConnection.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {
namespace {

// The program launched against the fake server in its window, its server
// connected.
class WakeWorld {
public:
    WakeWorld() {
        for (int n = 0; n < 5; ++n) fake.playerModel().addPlayer(FakePlayer::numbered(n));
        if (!ProgramInWindow::displayAvailable() || !fake.start()) return;
        ready = program.launch(fake.baseURL()) && fake.waitForStream();
        if (ready) x = std::make_unique<XConnection>(windowBenchDisplay());
    }
    // Seconds from the call to the window's next frame; negative when none came.
    double toNextFrame(const std::function<void()>& start) {
        bool drawn = false;
        program.host->whenFirstDrawn([&] { drawn = true; });
        auto began = std::chrono::steady_clock::now();
        start();
        if (!RunLoop::main().runUntil([&] { return drawn; }, 5.0)) return -1;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    // Lets the application settle in the state it was put in, its
    // connections opened or closed.
    void settle() { RunLoop::main().runUntil([] { return false; }, 0.2); }

    FakeMusicServer fake;
    ProgramInWindow program;
    std::unique_ptr<XConnection> x;
    bool ready = false;
};

void BM_WindowShownAgainToFirstFrame(benchmark::State& state) {
    WakeWorld world;
    if (!world.ready) return state.SkipWithError("the window or the fake server did not come up");
    unsigned long window = world.program.host->xWindowId();
    for (auto _ : state) {
        world.x->unmapWindow(window);
        world.x->sync();
        RunLoop::main().runUntil([] { return SharedApplication::shared().isInBackground(); }, 5.0);
        world.settle();
        double seconds = world.toNextFrame([&] {
            world.x->mapWindow(window);
            world.x->sync();
        });
        if (seconds < 0) return state.SkipWithError("no frame after the window was shown again");
        state.SetIterationTime(seconds);
        world.settle();
    }
}

void BM_ContinuedToFirstFrame(benchmark::State& state) {
    WakeWorld world;
    if (!world.ready) return state.SkipWithError("the window or the fake server did not come up");
    bool stopped = false;
    JobControlSignals signals(DesktopLifeCycle::shared(), [&] { stopped = true; });
    unsigned long window = world.program.host->xWindowId();
    for (auto _ : state) {
        stopped = false;
        raise(SIGTSTP);
        RunLoop::main().runUntil([&] { return stopped; }, 5.0);
        world.settle();
        // What the desktop did to the window while the process was stopped.
        world.x->exposeWindow(window);
        world.x->sync();
        double seconds = world.toNextFrame([] { raise(SIGCONT); });
        if (seconds < 0) return state.SkipWithError("no frame after the process continued");
        state.SetIterationTime(seconds);
        world.settle();
    }
}

BENCHMARK(BM_WindowShownAgainToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ContinuedToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace hv
