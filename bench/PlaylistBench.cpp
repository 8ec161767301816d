// The current playlist's popover on a window, 10,000 tracks held: a
// merged page of 25 replacing the rows in view, through to the repainted
// frame, and the popover scrolled over 2,000 rows, 40 points a frame, its
// covers (the placeholder) drawn from the cache.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Classes/nowplaying/NPUIPlaylistPad.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/Window.h"
#include "bench/PanelWorld.h"

namespace hv {
namespace {

// A whole number of pages, since the world is filled in steps of NPUIPlaylist::kPageSize: at 25
// tracks a page, 400 of them. With a count that did not divide evenly, the last page would run
// past the total it reports.
constexpr int kPlaylistTracks = 10000;
constexpr double kPlaylistScrollStep = 40;
// The popover is scrolled over the first rows: its frames do not depend on
// how far down they are.
constexpr double kPlaylistScrolledRows = 2000;

// A status reply's "data" holding the tracks from start, their titles
// marked with the round, so that a merged page changes what rows show.
Value playlistPage(int start, int count, int round) {
    Value loop = Value::arrayWithCapacity(size_t(count));
    // For example, playlistPage(0, 25, 1) gives titles from "Track 0 take 1" to "Track 24 take 1".
    // The other fields depend on the index alone, so a new round changes nothing but titles.
    for (int index = start; index < start + count; ++index)
        loop.addObject(Value::dictionary({{"playlist index", index},
                                          {"title", "Track " + std::to_string(index) + " take " + std::to_string(round)},
                                          {"artist", "Peer Tone Ensemble"},
                                          {"album", "Sine Studies " + std::to_string(index % 40)},
                                          {"duration", 60 + index % 300}}));
    return Value::dictionary({{"playlist_tracks", kPlaylistTracks},
                              {"playlist_timestamp", 5.0},
                              {"playlist_cur_index", "0"},
                              {"playlist_loop", loop}});
}

// The page in its popover on a window, holding the whole playlist.
struct PlaylistWorld {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Window> window;
    std::shared_ptr<HVServer> server;
    std::shared_ptr<NPUIPlaylistPad> page;
    std::shared_ptr<MPRootIpad> wrapper;
    std::shared_ptr<PopoverController> popover;

    PlaylistWorld() {
        // Installed before anything else is built. After that settle() is what moves it on; the
        // timed loops leave it standing.
        Clock::install(clock);
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        server = HVServer::initWithURLString(kPanelWorldServer);
        HVPlayer* player = HVPlayer::HVPlayerWithID("00:04:20:12:34:56", server.get());
        HVSyncedPlaylist::syncedPlaylistWithMaster(player, {});
        HVPlayer::setCurrentPlayer(player);
        page = std::make_shared<NPUIPlaylistPad>();
        wrapper = std::make_shared<MPRootIpad>(page);
        popover = std::make_shared<PopoverController>(wrapper);
        wrapper->setPopoverController(popover);
        popover->presentPopoverFromRect({500, 0, 40, 40}, *window, PopoverArrowAny, false);
        // Round 0: these titles end in "take 0", which the later rounds replace.
        for (int start = 0; start < kPlaylistTracks; start += NPUIPlaylist::kPageSize)
            page->popTracks(playlistPage(start, NPUIPlaylist::kPageSize, 0));
        settle();
    }
    // The popover is dismissed, without animation, while its window still exists; then the
    // wrappers go from the outermost in, and the window after them. The shared state is reset
    // last. The server, which the player was given as a raw pointer, is a member and so is still
    // held until this body has ended.
    ~PlaylistWorld() {
        popover->dismissPopoverAnimated(false);
        popover.reset();
        wrapper.reset();
        page.reset();
        window.reset();
        tearDownPlayerWorld();
    }
    // Thirty frame intervals pass, each followed by the loop work that is then due, and the window
    // is drawn once at the end.
    void settle() {
        for (int frame = 0; frame < 30; ++frame) {
            clock->advance(Window::kFrameInterval);
            RunLoop::main().drain();
        }
        window->display();
    }
    // The first visible row shows the title.
    bool showsTitleAt(int index, const std::string& title) {
        // A missing cell counts as not shown. The label may hold more than the title, so a partial
        // match is enough.
        TableViewCell* cell = page->tableView()->cellForRowAtIndexPath(NPUIPlaylist::pathOf(index));
        return cell && cell->accessibilityLabel().find(title) != std::string::npos;
    }
};

void BM_PlaylistMergedPageToFrame(benchmark::State& state) {
    PlaylistWorld world;
    if (world.page->heldCount() != kPlaylistTracks) return state.SkipWithError("the playlist is not held");
    // Round 1 is merged before timing starts, to prove that a merged page reaches the rows;
    // otherwise the loop could be timing pages that change nothing.
    world.page->popTracks(playlistPage(0, NPUIPlaylist::kPageSize, 1));
    world.window->display();
    if (!world.showsTitleAt(0, "Track 0 take 1")) return state.SkipWithError("the merged page is not shown");
    // Rounds 0 and 1 are used up, so the 500 iterations take 2 to 501 and each brings titles not
    // yet on screen. Building the page's values counts towards the time.
    int round = 2;
    for (auto _ : state) {
        world.page->popTracks(playlistPage(0, NPUIPlaylist::kPageSize, round++));
        benchmark::DoNotOptimize(world.window->display());
    }
}
BENCHMARK(BM_PlaylistMergedPageToFrame)->Unit(benchmark::kMillisecond)->Iterations(500);

void BM_PlaylistPopoverScrolled(benchmark::State& state) {
    PlaylistWorld world;
    if (world.page->heldCount() != kPlaylistTracks) return state.SkipWithError("the playlist is not held");
    BVTableView& table = *world.page->tableView();
    std::vector<double> frames;
    for (auto _ : state) {
        // Back to the top, with a draw that is left out of the frame times.
        table.setContentOffset({0, 0});
        world.window->display();
        // The lower of the 2,000 rows' height and the furthest offset that still fills the table.
        // If rows were 50 points high, the end would be 100,000 and the loop would time 2,499
        // frames, from 40 to 99,960.
        double end = std::min(kPlaylistScrolledRows * NPUIPlaylistPad::kRowHeight,
                              table.contentSize().height - table.bounds().height());
        for (double y = kPlaylistScrollStep; y < end; y += kPlaylistScrollStep) {
            auto start = std::chrono::steady_clock::now();
            table.setContentOffset({0, y});
            world.window->display();
            // The time is taken before push_back runs, so the vector's growth is not part of a
            // frame.
            frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(frames.begin(), frames.end());
    double total = 0;
    for (double frame : frames) total += frame;
    state.counters["frames"] = double(frames.size());
    state.counters["mean_frame_ms"] = frames.empty() ? 0 : total / double(frames.size()) * 1000;
    // Needs the ascending order from the sort. Of 2,499 frames it picks index 2474, leaving 24
    // above it; the index stays below the size for any count but zero, which is handled apart.
    state.counters["p99_frame_ms"] = frames.empty() ? 0 : frames[frames.size() * 99 / 100] * 1000;
    state.counters["worst_frame_ms"] = frames.empty() ? 0 : frames.back() * 1000;
}
BENCHMARK(BM_PlaylistPopoverScrolled)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
