// Sorting a library list's rows by name as the lists do, with the
// platform's comparison (case-, digit- and diacritic-aware, forced order).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Foundation/StringComparison.h"

namespace {

// Album names of a large library: mixed case, accents, numbers, shared prefixes.
std::vector<std::string> albumNames(int count) {
    static const char* const words[] = {"Colours of Noise", "sine studies", "Square Moods", "\xC3\x81g\xC3\xA6tis byrjun",
                                        "The Best of", "\xC3\x89t\xC3\xA9 indien", "Live at the Hall", "Symphony No."};
    std::vector<std::string> names;
    names.reserve(size_t(count));
    unsigned scramble = 12345;
    for (int i = 0; i < count; ++i) {
        scramble = scramble * 1103515245u + 12345u;
        names.push_back(std::string(words[(scramble >> 8) % 8]) + " " + std::to_string((scramble >> 12) % 500));
    }
    return names;
}

void sortNames(benchmark::State& state, unsigned options) {
    const std::vector<std::string> names = albumNames(10000);
    for (auto _ : state) {
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end(),
                  [options](const std::string& a, const std::string& b) { return hv::compareStrings(a, b, options) < 0; });
        benchmark::DoNotOptimize(sorted.data());
    }
}

void BM_SortAlbumNames_705(benchmark::State& state) { sortNames(state, 705); }
void BM_SortAlbumNames_Literal(benchmark::State& state) { sortNames(state, 0); }

}  // namespace

BENCHMARK(BM_SortAlbumNames_705)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortAlbumNames_Literal)->Unit(benchmark::kMillisecond);
