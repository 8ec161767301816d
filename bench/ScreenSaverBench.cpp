// The screen saver over the tabs, presented by the iPad panel, its playlist
// page holding 1,000 tracks, every row's cover the cached placeholder: a
// frame of the playlist page scrolled 40 points, and the saver's whole
// frame (cover, reflection, overlays, the page) drawn anew.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "Classes/nowplaying/HVNPSaverPlaylist.h"
#include "Classes/nowplaying/HVNowPlayingScreenSaver.h"
#include "Classes/nowplaying/NPUIPlaylist.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"
#include "bench/PanelWorld.h"
#include "tests/nowplaying/TabsSharedScreens.h"

namespace hv {
namespace {

// The fill and the scroll benchmark's check share this count, so a table that lost rows is refused
// instead of timed.
constexpr int kSaverTracks = 1000;
constexpr double kSaverScrollStep = 40;

// The panel beside the tabs on a window, the saver presented over them.
struct SaverWorld {
    PanelWorld base;
    TabsSharedScreens screens;
    // Declared after the screens it points to, so it is destroyed before them.
    Registration screensHook = SharedScreens::install(&screens);
    HVNowPlayingScreenSaver* saver = nullptr;

    // The order matters: the tabs go in at index 0, beneath the panel's view, the playlist is
    // filled before the saver is presented, and a second of frames passes before the saver is
    // asked for. The closing display() keeps the first drawing out of the timed loops.
    SaverWorld() {
        screens.tabs->view().setFrame(base.window->bounds());
        base.window->insertSubview(screens.tabs->viewPointer(), 0);
        fillPlaylist();
        base.panel->presentScreenSaver();
        pass(1);
        saver = base.panel->screenSaver();
        std::vector<uint8_t> pixels(size_t(600 * 600 * 4), 180);
        saver->update_artwork(std::make_shared<DrawableImage>(std::make_shared<Image>(600, 600, std::move(pixels))));
        pass(1);
        base.window->display();
    }
    // The body runs before any member is destroyed, so the tabs still exist when the saver over
    // them is dismissed.
    ~SaverWorld() { screens.tabs->dismissModalViewControllerAnimated(false); }
    // Durations repeat every 60 tracks, from 180 to 239: track 61 gets 181. The reference cast
    // throws std::bad_cast if the panel's page is of another type.
    void fillPlaylist() {
        Value loop = Value::array();
        for (int n = 0; n < kSaverTracks; ++n) {
            loop.addObject(Value::dictionary({{"playlist index", n},
                                              {"id", 1000 + n},
                                              {"title", "Study " + std::to_string(n)},
                                              {"artist", "Peer Tone Ensemble"},
                                              {"album", "Sine Studies"},
                                              {"duration", 180 + n % 60}}));
        }
        auto& page = dynamic_cast<NPUIPlaylist&>(*base.panel->playlistPage());
        page.popTracks(Value::dictionary({{"playlist_tracks", kSaverTracks},
                                          {"playlist_cur_index", 2},
                                          {"playlist_timestamp", 1.0},
                                          {"playlist_loop", loop}}));
    }
    // Seconds are rounded up to whole frames. The clock moves before the loop is drained, so work
    // that falls due in a step can run in it; nothing is drawn here.
    void pass(double seconds) {
        for (double passed = 0; passed < seconds; passed += Window::kFrameInterval) {
            base.clock->advance(Window::kFrameInterval);
            RunLoop::main().drain();
        }
    }
    TableView* playlistTable() {
        // The playlist is at index 1 of the pages, though the scroll benchmark reaches it two
        // squares along.
        auto& page = dynamic_cast<HVNPSaverPlaylist&>(*saver->pageViewControllers()[1]);
        return page.tableView();
    }
};

void BM_SaverPlaylistScrollFrame(benchmark::State& state) {
    SaverWorld world;
    // To the playlist page.
    world.saver->scrollView()->setContentOffset({2 * HVNowPlayingScreenSaver::kSquare, 0});
    world.base.window->display();
    TableView* table = world.playlistTable();
    if (!table || table->numberOfRowsInSection(HVNPSaverPlaylist::kTracksSection) != kSaverTracks)
        return state.SkipWithError("the saver's playlist does not hold the tracks");
    std::vector<double> frames;
    // The furthest offset, with the last row at the bottom edge.
    double end = table->contentSize().height - table->bounds().height();
    double y = 0;
    for (auto _ : state) {
        // A step that would pass the end goes back to the top instead, and that jump is timed like
        // any other frame.
        y = y + kSaverScrollStep > end ? 0 : y + kSaverScrollStep;
        auto start = std::chrono::steady_clock::now();
        table->setContentOffset({0, y});
        world.base.window->display();
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    state.counters["worst_frame_ms"] = frames.empty() ? 0 : frames.back() * 1000;
    // With 2,000 frames the index is 1980, which leaves 19 slower ones above it; the division
    // rounds down, so the index stays inside the vector.
    state.counters["p99_frame_ms"] = frames.empty() ? 0 : frames[frames.size() * 99 / 100] * 1000;
}
BENCHMARK(BM_SaverPlaylistScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(2000);

void BM_SaverFullFrame(benchmark::State& state) {
    SaverWorld world;
    // Without this check, a window lacking the saver would still draw and give a time.
    if (!world.saver || !world.saver->view().window()) return state.SkipWithError("the saver is not shown");
    for (auto _ : state) {
        // Marked again in every iteration, since each display() is meant to draw the whole frame,
        // not just changes.
        world.base.window->setNeedsDisplay();
        benchmark::DoNotOptimize(world.base.window->display());
    }
}
BENCHMARK(BM_SaverFullFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
