// The general settings screen pushed onto its navigation stack in a window:
// from the push to the first frame that shows it, then every frame of its
// slide in. Each frame's work (layout and drawing, in CPU time of the main
// thread) is timed; the slowest frame is what a person would notice.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "Classes/settings/SettingsScreens.h"
#include "Classes/appstate/BVSettings.h"
#include "Classes/appstate/AppDelegate.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "Platform/UI/Window.h"
#include "bench/ThreadCpuTime.h"

namespace hv {
namespace {

// A navigation stack filling a window on a manual clock, the settings
// screens registered and the launch's defaults in place.
struct SettingsStack {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> navigation;

    SettingsStack() {
        Clock::install(clock);
        SettingsScreens::registerAll();
        BVSettings::setDefaults();
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        navigation = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        navigation->view().setFrame(window->bounds());
        navigation->viewWillAppear(false);
        window->addSubview(navigation->viewPointer());
        navigation->viewDidAppear(false);
        window->display();
    }
    ~SettingsStack() {
        navigation.reset();
        window.reset();
        ViewControllerRegistry::resetForTesting();
        AppDelegate::resetClassStateForTesting();
        RunLoop::main().drain();
        Clock::install(nullptr);
    }
    // One frame 1/60 s on: the CPU seconds its work took.
    double frame() {
        clock->advance(Window::kFrameInterval);
        double start = threadCpuSeconds();
        RunLoop::main().drain();
        benchmark::DoNotOptimize(window->display());
        return threadCpuSeconds() - start;
    }
};

// The push to its first frame is what the iteration measures; the slide's
// frames are timed one by one and the slowest reported.
void BM_SettingsScreenPushedToItsFirstFrame(benchmark::State& state) {
    SettingsStack stack;
    double slowest = 0;
    double total = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto screen = ViewControllerRegistry::makeWithRootTitle("BVSettings", "", Value());
        stack.navigation->pushViewController(screen, true);
        benchmark::DoNotOptimize(stack.window->display());
        state.PauseTiming();
        for (int slide = 0; Animator::shared().isBusy() && slide < 60; ++slide, ++frames) {
            double took = stack.frame();
            total += took;
            slowest = std::max(slowest, took);
        }
        stack.navigation->popViewControllerAnimated(false);
        RunLoop::main().drain();
        stack.window->display();
        state.ResumeTiming();
    }
    state.counters["mean_frame_ms"] = frames ? total / double(frames) * 1000 : 0;
    state.counters["slowest_frame_ms"] = slowest * 1000;
}
BENCHMARK(BM_SettingsScreenPushedToItsFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
