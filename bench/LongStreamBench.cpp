// What a long stream costs while it is heard: sixty seconds of Ogg Vorbis
// and of FLAC sent by the fake audio server on 127.0.0.1 and played into the
// null sink, which takes the audio at the pace it would be heard. Counted
// over the whole process (every thread, the fake server's sending one too):
// its CPU time and its context switches per second of audio; beside them, in
// the same run, the reference decoder's CPU time on the same file (Tremor's
// ov_read, flac -d) and the ratio of the two.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <optional>

#include "bench/BenchAudio.h"

namespace {

constexpr double kLongAudioSeconds = 60;

long contextSwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

void BM_LongStream(benchmark::State& state, const char* file, const char* formatBytes, Reference reference) {
    setenv("HOVRA_AUDIO_OUT", "null", 1);
    hv::test::AudioReply reply;
    reply.body = benchAudioBytes(file);
    if (reply.body.empty()) {
        state.SkipWithError("missing audio file");
        return;
    }
    hv::test::FakeAudioServer server(reply);
    double ours = 0;
    double theirs = 0;
    long switches = 0;
    for (auto _ : state) {
        double before = processCpuSeconds();
        long switchesBefore = contextSwitches();
        if (!playThrough(server, formatBytes, 2 * kLongAudioSeconds)) {
            state.SkipWithError("the stream did not play through");
            return;
        }
        ours += processCpuSeconds() - before;
        switches += contextSwitches() - switchesBefore;
        std::optional<double> referenceSpent = referenceCpuSeconds(reference);
        if (!referenceSpent) {
            state.SkipWithError("the reference decoder failed");
            return;
        }
        theirs += *referenceSpent;
    }
    double audioSeconds = kLongAudioSeconds * double(state.iterations());
    state.counters["cpuMsPerAudioSecond"] = 1000 * ours / audioSeconds;
    state.counters["contextSwitchesPerAudioSecond"] = double(switches) / audioSeconds;
    state.counters["referenceCpuMsPerAudioSecond"] = 1000 * theirs / audioSeconds;
    state.counters["ratioToReference"] = ours / theirs;
}

}  // namespace

BENCHMARK_CAPTURE(BM_LongStream, OggQ5, "long.ogg", "o????", tremorReference("long.ogg"))
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_LongStream, Flac16At44k, "long16.flac", "f????", flacReference("long16.flac"))
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
