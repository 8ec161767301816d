// The library lists with a large library: loading, sorting and sectioning
// 10,000 albums from the fake music server, a second start that shows the
// stored copy, and 1,000 covers read back from the disk cache.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/library/HVAlbums.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "bench/BenchAudio.h"
#include "bench/LibraryWorld.h"
#include "tests/support/FakeLibrary.h"
#include "tests/support/FakeMusicServer.h"

namespace {

using namespace hv;

constexpr int kAlbums = 10000;
constexpr size_t kCovers = 1000;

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

// CPU time of the client (every thread but the fake server's) from the
// first request to the sorted, sectioned list; the peak memory it added.
void BM_LoadSortSectionAlbums(benchmark::State& state) {
    LibraryWorld world(kAlbums);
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
    LibraryWorld world(kAlbums);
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

// The albums whose covers the album lists announced.
struct CoverCounter : ListListener {
    void announceImageLoaded(const std::shared_ptr<Image>&, int, const Value& albumId) override {
        albums.insert(albumId.stringValue());
    }
    std::set<std::string> albums;
};

// 1,000 covers out of memory but on the disk: CPU time of the client from
// the first look-up to the last cover announced, without any request.
void BM_CoversFromDiskCache(benchmark::State& state) {
    LibraryWorld world(kAlbums);
    if (!world.ready()) return state.SkipWithError("the fake music server did not start");
    world.forgetAlbums();
    if (!world.loadAlbums()) return state.SkipWithError("the albums did not load");
    std::vector<Value> albums;
    for (const Value& row : HVAlbums::masterList()->theList().items()) {
        if (albums.size() == kCovers) break;
        if (row.objectForKey("artwork_track_id")) albums.push_back(row.objectForKey("id"));
    }
    CoverCounter counter;
    Registration listening = HVAlbums::catalogue().listeners().registerNotifier(&counter, ListEventImageLoaded);
    auto lookUpAll = [&] {
        counter.albums.clear();
        for (const Value& album : albums) HVAlbums::getArtworkWithID(album);
        return world.driveCovers([&] { return counter.albums.size(); }, albums.size());
    };
    if (!lookUpAll()) return state.SkipWithError("the covers did not load");
    size_t requests = world.fake().library().imageRequests().size();
    for (auto _ : state) {
        HVAlbums::clearImageStack();
        double serverBefore = world.fake().threadCpuSeconds();
        double before = processCpuSeconds();
        bool loaded = lookUpAll();
        double cpu = processCpuSeconds() - before - (world.fake().threadCpuSeconds() - serverBefore);
        if (!loaded) return state.SkipWithError("the covers did not come from the disk");
        if (world.fake().library().imageRequests().size() != requests) return state.SkipWithError("a cover was requested");
        state.SetIterationTime(cpu);
    }
    state.counters["per_cover_us"] = benchmark::Counter(double(albums.size()) * double(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_LoadSortSectionAlbums)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlbumsFromStoredCopy)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoversFromDiskCache)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
