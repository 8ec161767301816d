// The browser page in its tab on a window: a click on a page's ".mp3" link,
// which the pattern test decides without asking the network, opens the
// link menu in a popover over the page, and the frame that shows it is
// drawn. The slowest click is what a person would notice.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "Classes/browse/BrowseScreens.h"
#include "Classes/sharing/HVWebView.h"
#include "Classes/sharing/WebsiteController.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/PopoverController.h"
#include "bench/LibraryWorld.h"
#include "bench/TabbedWindow.h"
#include "tests/support/FakeWebServices.h"

namespace hv {
namespace {

bool browserBenchRunUntil(LibraryWorld& world, const std::function<bool()>& done) {
    for (int turn = 0; turn < 20000 && !done(); ++turn) {
        world.clock().advance(0.001);
        RunLoop::main().runOnce(0.001);
    }
    return done();
}

// The click and the frame that shows the menu: seconds; -1 when no menu showed.
double clickToDrawnMenu(TabbedWindow& shown, WebsiteController& page) {
    auto start = std::chrono::steady_clock::now();
    page.website().activateElement("Song");
    shown.window().display();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PopoverController* popover = page.popover();
    if (!popover || !popover->isPopoverVisible()) return -1;
    popover->dismissPopoverAnimated(false);
    page.popoverControllerDidDismissPopover();
    RunLoop::main().drain();
    return seconds;
}

void BM_MusicLinkClickToDrawnMenu(benchmark::State& state) {
    LibraryWorld world(10);
    FakeWebServices web;
    if (!world.ready() || !web.start()) return state.SkipWithError("the fake servers did not start");
    std::vector<Registration> hooks = BrowseScreens::installHooks();
    web.page("/music.html", "<html><head><title>Music</title></head><body><a href=\"/song.mp3\">Song</a></body></html>");
    TabbedWindow shown;
    auto page = std::make_shared<WebsiteController>();
    shown.show(page);
    page->setLink(URL::create(web.url("/music.html")));
    if (!browserBenchRunUntil(world, [&] { return page->website().title() == "Music" && !page->website().isLoading(); }))
        return state.SkipWithError("the page did not load");
    double first = clickToDrawnMenu(shown, *page);
    if (first < 0) return state.SkipWithError("the link menu did not show");
    state.counters["first_menu_ms"] = first * 1000;

    double slowest = 0, total = 0;
    int64_t clicks = 0;
    for (auto _ : state) {
        double seconds = clickToDrawnMenu(shown, *page);
        if (seconds < 0) return state.SkipWithError("the link menu did not show");
        slowest = std::max(slowest, seconds);
        total += seconds;
        ++clicks;
    }
    state.counters["mean_click_ms"] = clicks ? total / double(clicks) * 1000 : 0;
    state.counters["slowest_click_ms"] = slowest * 1000;
}
BENCHMARK(BM_MusicLinkClickToDrawnMenu)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
