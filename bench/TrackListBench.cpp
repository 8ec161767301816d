// An artist's 10,000 songs grouped by album in the iPad track list, in its
// tab on a window: the two coupled tables scrolled from the top to the end,
// 40 points a frame, then a touch on each letter of the index. Each frame's
// work on the main thread (both tables' layout and the drawing) is timed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "Classes/browse/BVTracksPad.h"
#include "Platform/Foundation/RunLoop.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Platform/UI/Window.h"
#include "bench/FrameQuantile.h"
#include "bench/LibraryWorld.h"
#include "bench/TabbedWindow.h"

namespace hv {
namespace {

// 5,000 albums of one to three songs each, all by one artist.
constexpr int kTrackBenchAlbums = 5000;
constexpr double kTrackScrollStep = 40;

void BM_TrackListScrolledAndIndexed(benchmark::State& state) {
    LibraryWorld world(kTrackBenchAlbums);
    if (!world.ready()) return state.SkipWithError("the fake music server did not start");
    world.fake().library().changeContent([](FakeLibraryContent& content) {
        for (FakeAlbum& album : content.albums) album.artistId = 1;
    });
    TabbedWindow shown;
    auto screen = std::make_shared<BVTracksPad>("Songs", Value::dictionary({{"artist_id", 1}}),
                                                BVTracks::kGroupedByAlbumSort);
    int songs = int(world.fake().library().content().tracks.size());
    if (!world.load(*screen->list(), songs)) return state.SkipWithError("the songs did not load");
    shown.show(screen);
    Window* window = &shown.window();
    TableView& table = screen->tableView();
    std::vector<double> scrolled;
    std::vector<double> jumps;
    auto timed = [&](std::vector<double>& into, const std::function<void()>& frame) {
        world.clock().advance(Window::kFrameInterval);
        auto start = std::chrono::steady_clock::now();
        RunLoop::main().drain();
        frame();
        window->display();
        into.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    };
    for (auto _ : state) {
        table.setContentOffset({0, 0});
        window->display();
        double end = table.contentSize().height - table.bounds().height();
        for (double y = kTrackScrollStep; y < end; y += kTrackScrollStep)
            timed(scrolled, [&] { table.setContentOffset({0, y}); });
        std::vector<std::string> letters = screen->sectionIndexTitlesForTableView(table);
        for (int index = 0; index < int(letters.size()); ++index) {
            timed(jumps, [&] {
                int section = screen->sectionForSectionIndexTitle(table, letters[size_t(index)], index);
                table.scrollToRowAtIndexPath({section, 0}, TableViewScrollPosition::Top, false);
            });
        }
    }
    std::sort(scrolled.begin(), scrolled.end());
    std::sort(jumps.begin(), jumps.end());
    state.counters["songs"] = songs;
    state.counters["frames"] = double(scrolled.size());
    state.counters["median_frame_ms"] = frameQuantileMs(scrolled, 0.5);
    state.counters["p99_frame_ms"] = frameQuantileMs(scrolled, 0.99);
    state.counters["worst_frame_ms"] = frameQuantileMs(scrolled, 1.0);
    state.counters["worst_jump_ms"] = frameQuantileMs(jumps, 1.0);
}
BENCHMARK(BM_TrackListScrolledAndIndexed)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
