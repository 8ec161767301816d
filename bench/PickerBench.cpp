// An options picker of 100 rows sliding in over a full window and its
// wheel dragged by a finger, glided and snapped: every frame's main-thread
// work (the loop's turn and the repaint), the worst and the 99th percentile.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/pickers/HVOptionsPicker.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/PickerView.h"
#include "Platform/UI/Window.h"

namespace hv {
namespace {

constexpr int kPickerRows = 100;
// A finger's stroke across the wheel, in frames, and how far it goes.
constexpr int kStrokeFrames = 20;
constexpr double kStrokeDistance = -600;

// Frames of the window's life: each advances the clock by one frame,
// turns the loop and repaints, timed.
struct PickerFrames {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Window> window;
    std::vector<double> frames;

    PickerFrames() {
        Clock::install(clock);
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        window->setBackgroundColor(Color::rgb(0.95, 0.96, 0.98));
        for (int row = 0; row < 20; ++row) {
            auto label = std::make_shared<Label>(Rect{20, 10 + row * 38.0, 984, 34});
            label->setText("Setting " + std::to_string(row));
            window->addSubview(label);
        }
        window->display();
    }
    ~PickerFrames() {
        window.reset();
        RunLoop::main().drain();
        Clock::install(nullptr);
    }
    void frame(const std::function<void()>& input = {}) {
        clock->advance(Window::kFrameInterval);
        auto start = std::chrono::steady_clock::now();
        if (input) input();
        RunLoop::main().drain();
        window->display();
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    void untilAtRest() {
        for (int guard = 0; guard < 600 && Animator::shared().isBusy(); ++guard) frame();
    }
};

void BM_PickerSlidesInAndItsWheelIsDragged(benchmark::State& state) {
    std::vector<std::string> options;
    for (int row = 0; row < kPickerRows; ++row) options.push_back(std::to_string(row * 8) + " kbps");
    PickerFrames world;
    for (auto _ : state) {
        auto picker = HVOptionsPicker::initWithArray(options).lock();
        world.window->addSubview(picker->viewPointer());
        world.untilAtRest();
        View& wheel = *picker->picker().wheelView(0);
        Point start = wheel.convertPointTo({wheel.bounds().midX(), wheel.bounds().midY()}, nullptr);
        world.frame([&] { world.window->touchDown(1, start); });
        for (int step = 1; step <= kStrokeFrames; ++step) {
            Point at{start.x, start.y + kStrokeDistance * step / kStrokeFrames};
            world.frame([&] { world.window->touchMove(1, at); });
        }
        world.frame([&] { world.window->touchUp(1, {start.x, start.y + kStrokeDistance}); });
        world.untilAtRest();
        if (picker->row() <= 0) return state.SkipWithError("the wheel did not turn");
        picker->dismissMe();
        picker.reset();
        world.untilAtRest();
        for (int frame = 0; frame < 40; ++frame) world.frame();
    }
    std::vector<double>& frames = world.frames;
    std::sort(frames.begin(), frames.end());
    state.counters["frames"] = double(frames.size());
    state.counters["worst_frame_ms"] = frames.empty() ? 0 : frames.back() * 1000;
    state.counters["p99_frame_ms"] = frames.empty() ? 0 : frames[frames.size() * 99 / 100] * 1000;
}
BENCHMARK(BM_PickerSlidesInAndItsWheelIsDragged)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
