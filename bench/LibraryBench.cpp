// The library lists with a large library: loading, sorting and sectioning
// 10,000 albums from the fake music server, and a second start that shows
// the stored copy.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "Classes/library/HVAlbums.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVServer.h"
#include "Classes/shell/HovraAppAppDelegate.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/support/FakeLibrary.h"
#include "tests/support/FakeMusicServer.h"

namespace {

using namespace hv;

constexpr int kAlbums = 10000;

double processCpuSeconds() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

// A "VmRSS:"/"VmHWM:" line of /proc/self/status, in bytes.
double statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) * 1024;
    return 0;
}

// Starts the peak resident size afresh (Linux: "5" to clear_refs), so a
// measurement sees only its own peak.
void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A current server on the fake music server holding a large library, the
// clock driven by the benchmark.
class LibraryWorld {
public:
    LibraryWorld() {
        Clock::install(clock_);
        HovraAppAppDelegate::resetClassStateForTesting();
        if (!fake_.start()) return;
        fake_.library().activate();
        fake_.playerModel().activate();
        fake_.library().makeAlbums(kAlbums);
        server_ = HVServer::initWithURLString(fake_.baseURL());
        if (!server_) return;
        HVServer::setCurrentServer(server_.get());
        ready_ = RunLoop::main().runUntil(
            [&] { return server_->notificationStream()->isSubscribed() && server_->hasSubscription(); }, 5.0);
    }
    ~LibraryWorld() {
        HVAlbums::resetClassStateForTesting();
        HVServer::resetClassStateForTesting();
        RunLoop::main().drain();
        RunLoop::main().discardPending();
        fake_.stop();
        Clock::install(nullptr);
    }
    bool ready() const { return ready_; }
    FakeMusicServer& fake() { return fake_; }

    // Loads the albums master to the end, turning the clock at the pages'
    // pace; false when it does not finish.
    bool loadAlbums() {
        HVBaseList* albums = HVAlbums::albumsMaster().get();
        auto done = [&] { return albums->state() == HVBaseList::StateComplete && !albums->isSorting(); };
        for (int step = 0; step < 4 * kAlbums && !done(); ++step) {
            RunLoop::main().runUntil(done, 0.005);
            clock_->advance(0.5);
        }
        return done() && albums->count() == kAlbums;
    }

    void forgetAlbums() {
        HVAlbums::resetClassStateForTesting();
        HovraAppAppDelegate::appDelegate()->deleteApplicationDataFile("HVCacheAlbums");
        RunLoop::main().drain();
        fake_.clearRecords();
    }

private:
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    FakeMusicServer fake_;
    std::shared_ptr<HVServer> server_;
    bool ready_ = false;
};

// CPU time of the client (every thread but the fake server's) from the
// first request to the sorted, sectioned list; the peak memory it added.
void BM_LoadSortSectionAlbums(benchmark::State& state) {
    LibraryWorld world;
    if (!world.ready()) return state.SkipWithError("the fake music server did not start");
    double peak = 0;
    for (auto _ : state) {
        world.forgetAlbums();
        double resident = statusBytes("VmRSS:");
        resetPeakMemory();
        double serverBefore = world.fake().threadCpuSeconds();
        double before = processCpuSeconds();
        bool loaded = world.loadAlbums();
        double cpu = processCpuSeconds() - before - (world.fake().threadCpuSeconds() - serverBefore);
        if (!loaded) return state.SkipWithError("the albums did not load");
        state.SetIterationTime(cpu);
        peak = std::max(peak, statusBytes("VmHWM:") - resident);
    }
    state.counters["peak_MB"] = peak / (1024 * 1024);
}

// A second start: from the master's creation to its rows, read from the
// stored copy (wall time).
void BM_AlbumsFromStoredCopy(benchmark::State& state) {
    LibraryWorld world;
    if (!world.ready()) return state.SkipWithError("the fake music server did not start");
    world.forgetAlbums();
    if (!world.loadAlbums() || !HVAlbums::storeList()) return state.SkipWithError("no stored copy");
    for (auto _ : state) {
        HVAlbums::resetClassStateForTesting();
        RunLoop::main().drain();
        auto start = std::chrono::steady_clock::now();
        int rows = HVAlbums::albumsMaster()->count();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (rows != kAlbums) return state.SkipWithError("the stored copy did not show every row");
    }
}

}  // namespace

BENCHMARK(BM_LoadSortSectionAlbums)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlbumsFromStoredCopy)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
