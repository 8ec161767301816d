// The launch up to the window's first frame: a first start (splash over the
// tab container), and a later start with a server of five players current.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Classes/server/HVServer.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Window.h"
#include "bench/LocalDelegate.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {
namespace {

void launchToFirstFrame(benchmark::State& state, bool laterStart) {
    FakeMusicServer fake;
    if (laterStart) {
        for (int i = 0; i < 5; ++i) fake.playerModel().addPlayer(FakePlayer::numbered(i));
        // After SkipWithError the loop below makes no pass, so no return is needed.
        if (!fake.start()) state.SkipWithError("the fake server did not start");
    }
    for (auto _ : state) {
        // Clearing the state of the last launch is untimed. The stored lastStartupVersion goes
        // every time, and a later start then puts 1.0 in its place, so no pass sees what the one
        // before it stored.
        state.PauseTiming();
        HovraAppAppDelegate::resetClassStateForTesting();
        HVServer::resetClassStateForTesting();
        HovraAppAppDelegate::removeAppStateForKey("lastStartupVersion");
        if (laterStart) HovraAppAppDelegate::addAppState("1.0", "lastStartupVersion");
        std::shared_ptr<HVServer> server;
        if (laterStart) {
            server = HVServer::initWithURLString(fake.baseURL());
            HVServer::setCurrentServer(server.get());
        }
        auto delegate = std::make_shared<LocalDelegate>();
        state.ResumeTiming();
        delegate->didFinishLaunching();
        benchmark::DoNotOptimize(delegate->window().display());
        state.PauseTiming();
        // The delegate goes before the server it ran with, and the loop is drained while the timer
        // stands, so leftover work does not count towards the next launch. The timer must run
        // again before the pass ends, as PauseTiming at the top needs it running.
        delegate.reset();
        server.reset();
        RunLoop::main().drain();
        state.ResumeTiming();
    }
}

void BM_LaunchToFirstFrame(benchmark::State& state) { launchToFirstFrame(state, false); }
void BM_LaunchToFirstFrameWithFivePlayers(benchmark::State& state) { launchToFirstFrame(state, true); }

BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchToFirstFrameWithFivePlayers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
