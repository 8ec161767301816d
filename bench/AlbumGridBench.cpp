// The album grid on a library of 10,000 albums, in its tab on a window,
// the covers on the disk (read and decoded on the artwork loader's thread):
// scrolled from the top to the end, 40 points a frame. Each frame's work
// on the main thread (the arrived covers, layout and drawing) is timed;
// the slowest frame and the 99th percentile are what a person would notice.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "Classes/browse/BVAlbumsPad.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"
#include "bench/LibraryWorld.h"
#include "bench/TabbedWindow.h"

namespace hv {
namespace {

constexpr int kGridAlbums = 10000;
constexpr double kScrollStep = 40;

// Counts the covers announced.
class GridCoverCounter : public ListListener {
public:
    void announceImageLoaded(const std::shared_ptr<Image>&, int, const Value&) override { ++covers; }
    size_t covers = 0;
};

void BM_AlbumGridScrolledWithCoversOnDisk(benchmark::State& state) {
    LibraryWorld world(kGridAlbums);
    if (!world.ready()) return state.SkipWithError("the fake music server did not start");
    world.forgetAlbums();
    BVAlbumsPad::resetClassStateForTesting();
    if (!world.loadAlbums()) return state.SkipWithError("the albums did not load");
    // Every cover once from the server, so that the disk cache holds it.
    GridCoverCounter counter;
    Registration listening = HVAlbums::catalogue().listeners().registerNotifier(&counter, ListEventImageLoaded);
    size_t withCovers = 0;
    for (const Value& row : HVAlbums::masterList()->theList().items()) {
        if (!row.objectForKey("artwork_track_id")) continue;
        HVAlbums::getArtworkWithID(row.objectForKey("id"));
        ++withCovers;
    }
    if (!world.driveCovers([&] { return counter.covers; }, withCovers))
        return state.SkipWithError("the covers did not load");

    TabbedWindow shown;
    auto screen = BVAlbums::initWithRootTitle<BVAlbumsPad>("", Value());
    shown.show(screen);
    Window* window = &shown.window();
    TableView& table = screen->tableView();
    std::vector<double> frames;
    for (auto _ : state) {
        HVAlbums::clearImageStack();
        table.setContentOffset({0, 0});
        window->display();
        double end = table.contentSize().height - table.bounds().height();
        for (double y = kScrollStep; y < end; y += kScrollStep) {
            world.clock().advance(Window::kFrameInterval);
            auto start = std::chrono::steady_clock::now();
            RunLoop::main().drain();
            table.setContentOffset({0, y});
            window->display();
            frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["frames"] = double(frames.size());
    state.counters["worst_frame_ms"] = frames.empty() ? 0 : frames.back() * 1000;
    state.counters["p99_frame_ms"] = frames.empty() ? 0 : frames[frames.size() * 99 / 100] * 1000;
    state.counters["covers_in_memory"] = double(HVAlbums::cachedImageCount());
}
BENCHMARK(BM_AlbumGridScrolledWithCoversOnDisk)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
