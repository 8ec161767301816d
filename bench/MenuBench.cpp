// A server-menu level of 10,000 image rows with two lines each, in a
// window: a frame of scrolling it (the worst frame reported beside the
// mean), and a long press on a row to the first frame of its context menu
// in a popover.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "Classes/browse/BVContextMenu.h"
#include "Classes/browse/BVMenuPad.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/Window.h"

namespace hv {
namespace {

constexpr int kMenuRows = 10000;

Value menuRows() {
    Value rows = Value::arrayWithCapacity(kMenuRows);
    Value play = Value::dictionary({{"cmd", Value::array({"playlistcontrol"})},
                                    {"params", Value::dictionary({{"cmd", "load"}})}});
    for (int i = 0; i < kMenuRows; ++i) {
        rows.addObject(Value::dictionary({{"text", "Album " + std::to_string(i) + "\nArtist " + std::to_string(i % 97)},
                                          {"icon", "/music/" + std::to_string(i) + "/cover.png"},
                                          {"actions", Value::dictionary({{"play", play}})}}));
    }
    return Value::dictionary({{"count", kMenuRows}, {"offset", 0}, {"item_loop", rows}});
}

// The level as the root of a navigation controller filling a window, its
// rows delivered, on a manual clock that a frame advances by 1/60 s.
struct MenuLevel {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Window> window;
    std::shared_ptr<BVMenuPad> menu;
    std::shared_ptr<NavigationController> navigation;

    MenuLevel() {
        Clock::install(clock);
        window = std::make_shared<Window>();
        menu = BVMenu::initWithData<BVMenuPad>("Albums", menuRows(), BVMenu::kCommandSort);
        navigation = std::make_shared<NavigationController>(menu);
        navigation->view().setFrame(window->bounds());
        navigation->viewWillAppear(false);
        window->addSubview(navigation->viewPointer());
        navigation->viewDidAppear(false);
        RunLoop::main().runUntil([&] { return menu->count() == kMenuRows && !menu->list()->isSorting(); }, 30);
        window->layoutIfNeeded();
        window->display();
    }
    ~MenuLevel() {
        navigation.reset();
        menu.reset();
        window.reset();
        RunLoop::main().drain();
        Clock::install(nullptr);
    }
    void frame() {
        clock->advance(Window::kFrameInterval);
        RunLoop::main().drain();
        benchmark::DoNotOptimize(window->display());
    }
};

using Milliseconds = std::chrono::duration<double, std::milli>;

// 40 points a frame through the whole level and back to the top.
void BM_MenuScrollFrame(benchmark::State& state) {
    MenuLevel level;
    TableView& table = level.menu->tableView();
    double end = table.contentSize().height - table.bounds().height();
    double offset = 0, worst = 0;
    for (auto _ : state) {
        offset = offset + 40 > end ? 0 : offset + 40;
        auto begin = std::chrono::steady_clock::now();
        table.setContentOffset({0, offset});
        level.frame();
        worst = std::max(worst, Milliseconds(std::chrono::steady_clock::now() - begin).count());
    }
    state.counters["worst_ms"] = worst;
    state.counters["rows"] = level.menu->count();
}

// A long press's context menu of the row, made here from its own actions,
// to the first frame that shows it in its popover.
void BM_MenuLongPressToContextMenu(benchmark::State& state) {
    MenuLevel level;
    for (auto _ : state) {
        level.menu->contextMenu(IndexPath{0, 3}, true);
        auto* popover = level.menu->contextMenuPopover();
        auto* wrapper = popover ? dynamic_cast<NavigationController*>(popover->contentViewController().get()) : nullptr;
        auto* context = wrapper ? dynamic_cast<BVContextMenu*>(wrapper->topViewController()) : nullptr;
        RunLoop::main().runUntil([&] { return context && context->count() > 0; }, 5);
        level.frame();
        state.PauseTiming();
        popover->dismissPopoverAnimated(false);
        level.frame();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_MenuScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(500);
BENCHMARK(BM_MenuLongPressToContextMenu)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace hv
