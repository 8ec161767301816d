// The program in its window on an X server, the album grid of a library of
// 4,000 albums in view, scrolled by the mouse wheel as a person turns it:
// 400 clicks down, one every 25 ms, sent through the X server, first at
// GDK's scale of 1, then, the same window, at a scale of 2 (1024 x 768
// units either way). Counted from the first click until the window has
// shown the last: the frames the window repainted, their rate, and the
// main thread's processor time a frame (the program's own work and GTK's;
// the fake server's threads left out). The player is stopped, so that
// nothing else moves meanwhile. In-process, on the display the environment
// names, else on a virtual X server of the benchmark's own, large enough
// for the window at a scale of 2.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Classes/browse/BVMenuPad.h"
#include "Classes/cells/SBCellCovers.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/tutorials/HVHPadMain.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"
#include "bench/ProgramInWindow.h"
#include "bench/RecordedHomeMenu.h"
#include "bench/ThreadCpuTime.h"
#include "tests/UI/XConnection.h"
#include "tests/support/FakeLibrary.h"
#include "tests/support/FakeMenus.h"
#include "tests/support/FakeMusicServer.h"

// Last: X11's macros would clash with our names.
#include <gdk/gdkx.h>

namespace hv {
namespace {

using Seconds = std::chrono::duration<double>;

constexpr int kAlbums = 4000;
constexpr int kClicks = 400;
constexpr Seconds kClickInterval{0.025};
// How far the window scrolls a list at a click of the wheel.
constexpr double kPointsPerClick = 40;
// For the library to load and the grid to show.
constexpr double kLongestStart = 60;
// For the window to follow a new scale, and to show the last click.
constexpr double kLongestSettle = 10;

// The table in the window whose rows are rows of covers.
TableView* coverGrid(View& view) {
    if (auto* table = dynamic_cast<TableView*>(&view)) {
        for (auto& row : table->subviews())
            if (dynamic_cast<SBCellCovers*>(row.get())) return table;
    }
    for (auto& child : view.subviews())
        if (TableView* found = coverGrid(*child)) return found;
    return nullptr;
}

// What a stretch of wheel turns cost.
struct Tally {
    double pixelScale = 0;
    long frames = 0;
    double seconds = 0;
    double cpuSeconds = 0;
};

// The program on the fake server's library, the server's albums menu open
// as a grid of covers.
class AlbumGridWorld {
public:
    AlbumGridWorld() {
        FakePlayer kitchen = FakePlayer::kitchen();
        kitchen.playlist = FakePlayer::sampleAlbum();
        kitchen.mode = "stop";
        fake.playerModel().addPlayer(kitchen);
        fake.library().activate();
        fake.library().makeAlbums(kAlbums);
        Value menu = recordedHomeMenu();
        if (!menu.isArray()) return;
        FakeMenus(fake).serveMainMenu(menu);
        if (!ProgramInWindow::displayAvailable() || !fake.start()) return;
        // Its main tutorial seen: nothing covers the window.
        HovraAppAppDelegate::addAppState("1.0", HVHPadMain::kHelpKey);
        if (!program.launch(fake.baseURL())) return;
        // The albums as a grid of covers.
        HovraAppAppDelegate::addAppState(BVMenuPad::kCoverMode, BVMenuPad::kModeKey);
        x = std::make_unique<XConnection>(windowBenchDisplay());
        // The tab is there once the home menu is.
        ready = x->isOpen() &&
                RunLoop::main().runUntil([&] { return program.delegate->openOwnTab("myMusicAlbums").empty(); },
                                         kLongestStart) &&
                RunLoop::main().runUntil(
                    [&] {
                        auto albums = HVAlbums::albumsMaster();
                        return albums && albums->count() == kAlbums && coverGrid(window());
                    },
                    kLongestStart);
    }
    Window& window() { return program.delegate->window(); }
    GtkWindowHost& host() { return *program.host; }

    // At GDK's scale, as GDK_SCALE sets it for a program; whether the
    // window shows at it.
    bool showAtScale(int scale) {
        gdk_x11_display_set_window_scale(gdk_display_get_default(), scale);
        return RunLoop::main().runUntil(
            [&] { return host().fit().deviceScale() == scale && host().hasDrawn() && window().dirtyRegion().isEmpty(); },
            kLongestSettle);
    }

    // The wheel turned down click by click over the grid's middle, from its top.
    Tally turnWheel() {
        TableView* grid = coverGrid(window());
        grid->setContentOffset({0, 0});
        RunLoop::main().runUntil([&] { return window().dirtyRegion().isEmpty(); }, kLongestSettle);
        Rect shown = host().fit().windowRect(grid->convertRectTo(grid->bounds(), nullptr));
        double deviceScale = host().fit().deviceScale();
        int x = int(shown.midX() * deviceScale), y = int(shown.midY() * deviceScale);
        Tally tally;
        tally.pixelScale = host().fit().pixelScale();
        long repaintsBefore = host().repaintCount();
        double cpuBefore = threadCpuSeconds();
        using Clock = std::chrono::steady_clock;
        auto start = Clock::now();
        for (int click = 0; click < kClicks; ++click) {
            this->x->wheelAt(host().xWindowId(), x, y, 1);
            auto next = start + std::chrono::duration_cast<Clock::duration>(kClickInterval * (click + 1));
            for (auto now = Clock::now(); now < next; now = Clock::now())
                RunLoop::main().runOnce(Seconds(next - now).count());
        }
        RunLoop::main().runUntil(
            [&] { return grid->contentOffset().y >= kClicks * kPointsPerClick && window().dirtyRegion().isEmpty(); },
            kLongestSettle);
        tally.seconds = Seconds(Clock::now() - start).count();
        tally.cpuSeconds = threadCpuSeconds() - cpuBefore;
        tally.frames = host().repaintCount() - repaintsBefore;
        return tally;
    }

    FakeMusicServer fake;
    ProgramInWindow program;
    std::unique_ptr<XConnection> x;
    bool ready = false;
};

void report(benchmark::State& state, const std::string& name, const Tally& tally) {
    state.counters[name + "_pixel_scale"] = tally.pixelScale;
    state.counters[name + "_frames"] = double(tally.frames);
    state.counters[name + "_frames_per_s"] = double(tally.frames) / tally.seconds;
    state.counters[name + "_cpu_ms_per_frame"] = tally.frames ? tally.cpuSeconds / double(tally.frames) * 1000 : 0;
    state.counters[name + "_cpu_percent"] = tally.cpuSeconds / tally.seconds * 100;
}

void BM_AlbumGridWheelInWindow(benchmark::State& state) {
    AlbumGridWorld world;
    if (!world.ready) return state.SkipWithError("the window, the fake server or the album grid did not come up");
    Tally one, two;
    for (auto _ : state) {
        if (!world.showAtScale(1)) return state.SkipWithError("the window did not show at a scale of 1");
        one = world.turnWheel();
        if (!world.showAtScale(2)) return state.SkipWithError("the window did not show at a scale of 2");
        two = world.turnWheel();
        world.showAtScale(1);
    }
    report(state, "scale1", one);
    report(state, "scale2", two);
}
BENCHMARK(BM_AlbumGridWheelInWindow)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace hv
