// The artists' screen on a library of 10,000 artists, in its tab on a
// window: from opening the tab to the first frame that shows rows, then
// scrolled end to end by drags and through its side index. Each frame's
// work (the touch, layout and drawing) is timed; the slowest frame is what
// a person would notice.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "Classes/browse/BVArtists.h"
#include "Classes/library/HVArtists.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/DocumentFiles.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"
#include "bench/LibraryWorld.h"

namespace hv {
namespace {

constexpr int kArtists = 10000;

// The artists' screen, counting the cells it makes.
class CountingArtists : public BVArtists {
public:
    CountingArtists() : BVArtists("", Value()) {}
    std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) override {
        ++cellsMade;
        return BVArtists::tableviewCellWithReuseIdentifier(identifier);
    }
    int cellsMade = 0;
};

// The tab container on a window, over the fake server's 10,000 artists
// (an artist for every third album).
class ArtistsTab {
public:
    ArtistsTab() {
        window_->makeKeyAndVisible();
        tabs_->viewWillAppear(false);
        window_->addSubview(tabs_->viewPointer());
        tabs_->viewDidAppear(false);
        window_->display();
    }
    ~ArtistsTab() {
        close();
        window_.reset();
        RunLoop::main().drain();
    }
    bool ready() const { return world_.ready(); }

    // Opens the screen as the root of the selected tab, the artists to be
    // asked of the server anew.
    void open() {
        close();
        DocumentFiles::remove("HVCacheArtists");
        AppState::remove(Value("ArtistCacheHash"));
        screen_ = std::make_shared<CountingArtists>();
        auto navigation = std::make_shared<NavigationController>(screen_);
        tabs_->setViewControllers({navigation});
        tabs_->setSelectedViewController(navigation);
    }
    // Turns the loop and draws frames until the table shows rows; false
    // when none came.
    bool showFirstRows() {
        for (int frame = 0; frame < 100000; ++frame) {
            if (RunLoop::main().runUntil([&] { return hasRows(); }, 0.001)) break;
            world_.clock().advance(Window::kFrameInterval);
            window_->display();
        }
        window_->display();
        return hasRows();
    }
    bool loadAll() { return screen_->list() && world_.load(*screen_->list(), kArtists); }

    // The time one frame's work takes: the touch it handles, then layout
    // and drawing.
    template <class Touch>
    double frame(Touch touch) {
        world_.clock().advance(Window::kFrameInterval);
        auto start = std::chrono::steady_clock::now();
        touch();
        window_->display();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    Window& window() { return *window_; }
    CountingArtists& screen() { return *screen_; }
    TableView& table() { return screen_->tableView(); }
    ManualClock& clock() { return world_.clock(); }

private:
    bool hasRows() {
        HVBaseList* list = screen_->list();
        return list && list->count() > 0 && screen_->isViewLoaded() && !table().indexPathsForVisibleRows().empty();
    }
    void close() {
        tabs_->setViewControllers({});
        screen_.reset();
        HVArtists::releaseMaster();
        RunLoop::main().drain();
    }

    LibraryWorld world_{3 * kArtists};
    std::shared_ptr<Window> window_ = std::make_shared<Window>();
    std::shared_ptr<HVUINoTabBarController> tabs_ = std::make_shared<HVUINoTabBarController>();
    std::shared_ptr<CountingArtists> screen_;
};

// The mean and the slowest frame, and the cells the screen made.
struct FrameTimes {
    double total = 0;
    double slowest = 0;
    int64_t frames = 0;

    void add(double seconds) {
        total += seconds;
        slowest = std::max(slowest, seconds);
        ++frames;
    }
    void report(benchmark::State& state, int cellsMade) const {
        state.counters["mean_frame_ms"] = frames ? total / double(frames) * 1000 : 0;
        state.counters["slowest_frame_ms"] = slowest * 1000;
        state.counters["cells_made"] = cellsMade;
    }
};

// Wall time from opening the tab to the first frame with rows: the first
// page asked of the server, its rows sectioned and drawn.
void BM_ArtistsTabToFirstRows(benchmark::State& state) {
    ArtistsTab tab;
    if (!tab.ready()) return state.SkipWithError("the fake music server did not start");
    int cells = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        tab.open();
        if (!tab.showFirstRows()) return state.SkipWithError("no rows showed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cells = tab.screen().cellsMade;
    }
    state.counters["cells_made"] = cells;
}
BENCHMARK(BM_ArtistsTabToFirstRows)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The whole list loaded, one pass from the top to the end by drags of a
// finger, 40 points a frame, each drag held still before it lifts.
void BM_ArtistsDraggedEndToEnd(benchmark::State& state) {
    ArtistsTab tab;
    if (!tab.ready()) return state.SkipWithError("the fake music server did not start");
    tab.open();
    if (!tab.showFirstRows() || !tab.loadAll()) return state.SkipWithError("the artists did not load");
    constexpr double kStep = 40, kStroke = 600;
    FrameTimes times;
    for (auto _ : state) {
        tab.table().setContentOffset({0, 0});
        double end = tab.table().contentSize().height - tab.table().bounds().height();
        for (int id = 1; tab.table().contentOffset().y < end; ++id) {
            Point at{600, 700};
            tab.window().touchDown(id, at);
            for (double moved = 0; moved < kStroke; moved += kStep) {
                at.y -= kStep;
                times.add(tab.frame([&] { tab.window().touchMove(id, at); }));
            }
            tab.clock().advance(0.2);
            tab.window().touchUp(id, at);
        }
    }
    times.report(state, tab.screen().cellsMade);
}
BENCHMARK(BM_ArtistsDraggedEndToEnd)->Unit(benchmark::kMillisecond);

// The whole list loaded, a touch on each title of the side index in turn,
// a frame each.
void BM_ArtistsIndexJumps(benchmark::State& state) {
    ArtistsTab tab;
    if (!tab.ready()) return state.SkipWithError("the fake music server did not start");
    tab.open();
    if (!tab.showFirstRows() || !tab.loadAll()) return state.SkipWithError("the artists did not load");
    tab.window().display();
    FrameTimes times;
    for (auto _ : state) {
        for (const std::string& title : tab.table().sectionIndexTitles()) {
            Rect rect = tab.table().rectForSectionIndexTitle(title);
            Point at = tab.table().convertPointTo({rect.midX(), rect.midY()}, nullptr);
            times.add(tab.frame([&] {
                tab.window().touchDown(1, at);
                tab.window().touchUp(1, at);
            }));
        }
    }
    times.report(state, tab.screen().cellsMade);
}
BENCHMARK(BM_ArtistsIndexJumps)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
