// The Facebook feed dialog over a 1024 x 768 window: every frame of its
// bounce in (panel, outlines, title and the page's snapshot) and of its fade
// out drawn one after another on the driven clock, and the way from "Share
// on Facebook" to the dialog on screen with the fake site's page loaded.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "Classes/Facebook/FBShareController.h"
#include "Classes/Facebook/FacebookScreens.h"
#include "Classes/Facebook/HVFacebook.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "Platform/UI/WebView.h"
#include "Platform/UI/Window.h"
#include "bench/FrameQuantile.h"
#include "tests/support/FakeFacebookSite.h"

namespace hv {
namespace {

const Value kSharedTrack = Value::dictionary({{"title", "Study in A"}, {"artist", "Peer Tone Ensemble"},
                                              {"url", "http://radio.example/live.mp3"}});

// The fake site behind every Facebook role, a shown window and a valid
// session on the driven clock.
class FacebookBenchWorld {
public:
    FacebookBenchWorld() {
        Clock::install(clock_);
        window_->makeKeyAndVisible();
        ready_ = site_.start();
        roles_ = site_.serveAllRoles();
        HVFacebook::sharedInstance()->setAccessToken("BenchToken");
        HVFacebook::sharedInstance()->setExpirationDate(kFacebookDistantFuture);
    }
    ~FacebookBenchWorld() {
        HVFacebook::resetForTesting();
        window_.reset();
        RunLoop::main().drain();
        RunLoop::main().discardPending();
        Clock::install(nullptr);
    }
    bool ready() const { return ready_; }
    Window& window() { return *window_; }
    ManualClock& clock() { return *clock_; }
    // Waits (in real time, the clock still) for the feed page in the dialog.
    static bool pageLoaded(FBDialog& dialog) {
        return RunLoop::main().runUntil(
            [&] { return dialog.title() == "Post to Your Wall" && !dialog.webView().isLoading(); }, 10.0);
    }

private:
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<Window> window_ = std::make_shared<Window>();
    FakeFacebookSite site_;
    Registration roles_;
    bool ready_ = false;
};

// Draws the frames of the given time, one each sixtieth of a second, adding
// their times in seconds.
void drawFrames(FacebookBenchWorld& world, double seconds, std::vector<double>& frames) {
    for (double passed = 0; passed < seconds; passed += Window::kFrameInterval) {
        world.clock().advance(Window::kFrameInterval);
        RunLoop::main().drain();
        auto start = std::chrono::steady_clock::now();
        world.window().display();
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_FacebookDialogBounceAndFadeFrames(benchmark::State& state) {
    FacebookBenchWorld world;
    if (!world.ready()) return state.SkipWithError("the fake site did not start");
    std::vector<double> bounce, fade;
    for (auto _ : state) {
        state.PauseTiming();
        FBShareController::createFacebookPostDialog(kSharedTrack);
        std::shared_ptr<FBDialog> dialog = HVFacebook::sharedInstance()->fbDialog();
        if (!dialog || !FacebookBenchWorld::pageLoaded(*dialog)) return state.SkipWithError("the feed page did not load");
        state.ResumeTiming();
        drawFrames(world, 0.5, bounce);
        dialog->dismissWithSuccess(true, true);
        drawFrames(world, 0.4, fade);
    }
    std::sort(bounce.begin(), bounce.end());
    std::sort(fade.begin(), fade.end());
    state.counters["bounce_median_ms"] = frameQuantileMs(bounce, 0.5);
    state.counters["bounce_slowest_ms"] = frameQuantileMs(bounce, 1.0);
    state.counters["fade_median_ms"] = frameQuantileMs(fade, 0.5);
    state.counters["fade_slowest_ms"] = frameQuantileMs(fade, 1.0);
}
BENCHMARK(BM_FacebookDialogBounceAndFadeFrames)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_ShareOnFacebookToLoadedDialog(benchmark::State& state) {
    FacebookBenchWorld world;
    if (!world.ready()) return state.SkipWithError("the fake site did not start");
    FacebookScreens::registerAll();
    auto root = std::make_shared<ViewController>();
    world.window().addSubview(root->viewPointer());
    for (auto _ : state) {
        auto screen = ViewControllerRegistry::makeWithData("FBShareController", kSharedTrack);
        root->presentModalViewController(screen, false);
        std::shared_ptr<FBDialog> dialog = HVFacebook::sharedInstance()->fbDialog();
        if (!dialog || !FacebookBenchWorld::pageLoaded(*dialog)) return state.SkipWithError("the feed page did not load");
        world.window().display();
        state.PauseTiming();
        dialog->dismissWithSuccess(true, false);
        root->dismissModalViewControllerAnimated(false);
        RunLoop::main().drain();
        state.ResumeTiming();
    }
    ViewControllerRegistry::resetForTesting();
}
BENCHMARK(BM_ShareOnFacebookToLoadedDialog)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
