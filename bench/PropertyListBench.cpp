// Storing a library list's copy: 10,000 album rows written as a binary
// property list and read back.

#include <benchmark/benchmark.h>

#include <string>

#include "Platform/Storage/PropertyList.h"

namespace {

// Albums and artwork ids differ in every one of 10,000 rows, while 400 artists come round 25 times
// each. The product with 7919 is an int: it reaches about 79 million here and would overflow past
// some 271,000 rows.
hv::Value albumRows(int count) {
    hv::Value rows = hv::Value::arrayWithCapacity(size_t(count));
    for (int i = 0; i < count; ++i) {
        rows.addObject(hv::Value::dictionary({
            {"id", hv::Value(i + 1)},
            {"album", hv::Value("Sine Studies " + std::to_string(i))},
            {"artist", hv::Value("Peer Tone Ensemble " + std::to_string(i % 400))},
            {"artwork_track_id", hv::Value(std::to_string(i * 7919 % 100000))},
            {"year", hv::Value(1960 + i % 60)},
            {"compilation", hv::Value::boolean(i % 7 == 0)},
            {"textkey", hv::Value(std::string(1, char('A' + i % 26)))},
        }));
    }
    return rows;
}

// The rows are built once, outside the loop, so the time is that of writing the bytes and freeing
// them.
void BM_WriteRowsBinaryPlist(benchmark::State& state) {
    const hv::Value rows = albumRows(10000);
    for (auto _ : state) {
        auto bytes = hv::PropertyList::dataFromValue(rows, hv::PropertyList::Format::Binary);
        benchmark::DoNotOptimize(bytes.data());
    }
}

// One set of bytes is parsed afresh in each iteration, and freeing the resulting rows is timed
// too.
void BM_ReadRowsBinaryPlist(benchmark::State& state) {
    const auto bytes = hv::PropertyList::dataFromValue(albumRows(10000), hv::PropertyList::Format::Binary);
    for (auto _ : state) {
        hv::Value rows = hv::PropertyList::valueFromData(bytes);
        benchmark::DoNotOptimize(rows.count());
    }
    // The stored size, to set beside the reading time.
    state.counters["bytes"] = double(bytes.size());
}

}  // namespace

BENCHMARK(BM_WriteRowsBinaryPlist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRowsBinaryPlist)->Unit(benchmark::kMillisecond);
