// Decoding cost of each stream reader: ten seconds of a format sent by the
// fake audio server on 127.0.0.1, through the reader and the packet path of
// an AudioStreamer into the instant sink. The time is the process's CPU time
// for one stream (every thread, the fake server's sending one too); next to
// it, in the same run, the reference decoder on the same file (flac -d,
// Tremor's ov_read, ffmpeg) and the ratio of the two. The audio is made at
// build time by sox, flac, oggenc and ffmpeg.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>

#include "bench/BenchAudio.h"
#include "tests/support/FakeAudioServer.h"

namespace {

constexpr double kAudioSeconds = 10;
// A fixed count: each stream also runs a reference decoder, and ffmpeg's
// start-up alone takes a third of a second of processor time.
constexpr int kStreams = 20;

void BM_StreamReader(benchmark::State& state, const char* file, const char* formatBytes, Reference reference) {
    setenv("HOVRA_AUDIO_OUT", "instant", 1);
    hv::test::AudioReply reply;
    reply.body = benchAudioBytes(file);
    if (reply.body.empty()) {
        state.SkipWithError("missing audio file");
        return;
    }
    hv::test::FakeAudioServer server(reply);
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        double before = processCpuSeconds();
        if (!playThrough(server, formatBytes)) {
            state.SkipWithError("the stream did not play through");
            return;
        }
        double spent = processCpuSeconds() - before;
        state.SetIterationTime(spent);
        ours += spent;
        // Taken turn about with ours, so that both see the same machine.
        std::optional<double> referenceSpent = referenceCpuSeconds(reference);
        if (!referenceSpent) {
            state.SkipWithError("the reference decoder failed");
            return;
        }
        theirs += *referenceSpent;
    }
    double perAudioSecond = 1000 / (kAudioSeconds * double(state.iterations()));
    state.counters["cpuMsPerAudioSecond"] = ours * perAudioSecond;
    state.counters["referenceCpuMsPerAudioSecond"] = theirs * perAudioSecond;
    state.counters["ratioToReference"] = ours / theirs;
}

}  // namespace

BENCHMARK_CAPTURE(BM_StreamReader, Flac16At44k, "tone16.flac", "f????", flacReference("tone16.flac"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kStreams)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_StreamReader, Flac24At96k, "tone24.flac", "f????", flacReference("tone24.flac"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kStreams)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_StreamReader, OggQ5, "tone.ogg", "o????", tremorReference("tone.ogg"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kStreams)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_StreamReader, Pcm16, "tone16.raw", "p1321",
                  ffmpegReference({"-f", "s16le", "-ar", "44100", "-ac", "2"}, "tone16.raw"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kStreams)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_StreamReader, Mp3At320k, "tone.mp3", "m????", ffmpegReference({}, "tone.mp3"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kStreams)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_StreamReader, AacAdts, "tone.aac", "a2???", ffmpegReference({}, "tone.aac"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kStreams)
    ->UseManualTime();
