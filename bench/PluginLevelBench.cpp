// A menu-style plug-in level of 2,000 text rows behind a search row, from
// the fake music server, in its tab on a window: the rows arrive page by
// page while a word is typed into the search row, a letter every fourth
// frame. Each frame's work on the main thread (the pages taken in, the
// table reloaded, the typing, the drawing) is timed; the benchmark fails
// when the typed word is not kept.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Classes/browse/BVXML.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"
#include "bench/FrameQuantile.h"
#include "bench/LibraryWorld.h"
#include "bench/TabbedWindow.h"

namespace hv {
namespace {

constexpr int kPluginTextRows = 2000;
constexpr int kPluginFramesPerLetter = 4;

void BM_PluginMenuLevelArrivingWhileTyping(benchmark::State& state) {
    LibraryWorld world(1);
    if (!world.ready()) return state.SkipWithError("the fake music server did not start");
    FakePlugin lines{"lines", {FakePluginItem::search("Find a Line", {})}};
    for (FakePluginItem& row : FakePluginItem::textRows(kPluginTextRows)) lines.items.push_back(row);
    world.fake().library().changeContent([&](FakeLibraryContent& content) { content.plugins.push_back(lines); });
    TabbedWindow shown;
    Window* window = &shown.window();
    const std::string word = "sine studies in c minor, the second movement";
    std::vector<double> frames;
    std::string typed;
    size_t inserted = 0;
    for (auto _ : state) {
        auto screen = std::make_shared<BVXML>("Lines", "lines", Value(), BVXML::kServerOrderSort, std::nullopt);
        shown.show(screen);
        inserted = 0;
        TextField* field = nullptr;
        // The first page shown: its search row has a field.
        RunLoop::main().runUntil([&] {
            window->layoutIfNeeded();
            std::optional<IndexPath> first = screen->list() ? screen->list()->indexPathForRow(0, false) : std::nullopt;
            TableViewCell* cell = first ? screen->tableView().cellForRowAtIndexPath(*first) : nullptr;
            field = cell ? dynamic_cast<TextField*>(cell->viewWithTag(BVXML::kSearchFieldTag)) : nullptr;
            return field && !field->isHidden();
        }, 10);
        window->display();
        if (!field || !field->becomeFirstResponder()) {
            return state.SkipWithError("no search row");
        }
        for (int frame = 0; screen->count() < kPluginTextRows + 1 || frame % kPluginFramesPerLetter != 0; ++frame) {
            if (frame > 100000) return state.SkipWithError("the level did not arrive");
            world.clock().advance(Window::kFrameInterval);
            auto start = std::chrono::steady_clock::now();
            RunLoop::main().drain();
            size_t letter = size_t(frame / kPluginFramesPerLetter) % word.size();
            if (frame % kPluginFramesPerLetter == 0) {
                field->insertText(word.substr(letter, 1));
                ++inserted;
            }
            window->display();
            frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        typed = field->text();
        if (typed.size() != inserted || window->firstResponder() != field)
            return state.SkipWithError("the typed text or the keyboard was lost");
    }
    std::sort(frames.begin(), frames.end());
    state.counters["rows"] = kPluginTextRows + 1;
    state.counters["frames"] = double(frames.size());
    state.counters["letters_kept"] = double(typed.size());
    state.counters["median_frame_ms"] = frameQuantileMs(frames, 0.5);
    state.counters["p99_frame_ms"] = frameQuantileMs(frames, 0.99);
    state.counters["worst_frame_ms"] = frameQuantileMs(frames, 1.0);
}
BENCHMARK(BM_PluginMenuLevelArrivingWhileTyping)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
