// A tutorial page with all its pictures moving and fading: the players
// tutorial (its twenty-two pictures, the most of the five) over the tabs'
// place on a window, every picture moved and faded over a second, each
// frame of it drawn as the window draws it. The goal is every frame inside
// 16 ms on one core.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/tutorials/HVHBase.h"
#include "Classes/tutorials/HVHMultiPlayer.h"
#include "Classes/tutorials/Tutorials.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

namespace hv {
namespace {

constexpr double kTutorialSwing = 40;

struct TutorialWorld {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> presenter;
    std::shared_ptr<HVHBase> tutorial;
    std::vector<View*> pictures;

    TutorialWorld() {
        Clock::install(clock);
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        presenter = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        presenter->view().setFrame(window->bounds());
        window->addSubview(presenter->viewPointer());
        tutorial = Tutorials::present(Tutorial::Players, *presenter);
        // Taken over by the user, so no page comes between the frames.
        tutorial->showNextPage();
        pass(1);
        for (const std::string& name : pictureNames()) {
            if (View* picture = tutorial->outlet(name)) pictures.push_back(picture);
        }
        window->display();
    }
    ~TutorialWorld() {
        presenter->dismissModalViewControllerAnimated(false);
        tutorial.reset();
        presenter.reset();
        window.reset();
        RunLoop::main().drain();
        Clock::install(nullptr);
    }
    static std::set<std::string> pictureNames() {
        std::set<std::string> names;
        for (const auto& change : HVHMultiPlayer::script().setUp) {
            for (const std::string& name : change.outlets) {
                if (name.rfind("img", 0) == 0) names.insert(name);
            }
        }
        return names;
    }
    // Every picture on its way over a second: moved by the swing, faded
    // to half or back.
    void swing(bool out) {
        Animator::animate(1.0, [&] {
            for (View* picture : pictures) {
                Point at = picture->center();
                picture->setCenter({at.x + (out ? kTutorialSwing : -kTutorialSwing), at.y});
                picture->setAlpha(out ? 0.5 : 1.0);
            }
        });
    }
    void pass(double seconds) {
        for (double passed = 0; passed < seconds; passed += Window::kFrameInterval) {
            clock->advance(Window::kFrameInterval);
            RunLoop::main().drain();
        }
    }
};

void BM_TutorialPageAllPicturesMovingAndFading(benchmark::State& state) {
    TutorialWorld world;
    if (world.pictures.size() != 22 || !world.tutorial->view().window())
        return state.SkipWithError("the players tutorial does not show its pictures");
    std::vector<double> frames;
    int frame = 0;
    bool out = false;
    for (auto _ : state) {
        if (frame++ % 60 == 0) world.swing(out = !out);
        world.clock->advance(Window::kFrameInterval);
        auto start = std::chrono::steady_clock::now();
        RunLoop::main().drain();
        world.window->display();
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    state.counters["worst_frame_ms"] = frames.empty() ? 0 : frames.back() * 1000;
    state.counters["p99_frame_ms"] = frames.empty() ? 0 : frames[frames.size() * 99 / 100] * 1000;
}
BENCHMARK(BM_TutorialPageAllPicturesMovingAndFading)->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace
}  // namespace hv
