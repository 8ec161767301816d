// Decoding cost of each stream reader: ten seconds of a format sent by the
// fake audio server on 127.0.0.1, through the reader and the packet path of
// an AudioStreamer into the instant sink. The time is the process's CPU time
// for one stream (every thread of the player: the streaming one, the queue's
// and the main run loop; the fake server's sending thread is left out, as a
// real server's would be on a machine of its own); next to it, in the same run, the reference decoder on the same file (flac -d,
// Tremor's ov_read, ffmpeg) and the ratio of the two. The long streams,
// sixty seconds of Ogg Vorbis and of FLAC, go into the null sink, which takes
// the audio at the pace it would be heard: what a stream costs while it is
// heard, its context switches per second of audio besides. The audio is
// made at build time by sox, flac, oggenc and ffmpeg.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "bench/BenchAudio.h"
#include "tests/support/FakeAudioServer.h"

namespace {

constexpr double kAudioSeconds = 10;
constexpr double kLongAudioSeconds = 60;
// A fixed count: each stream also runs a reference decoder, and ffmpeg's
// start-up alone takes a third of a second of processor time.
constexpr int kStreams = 20;

long contextSwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// Plays the file's stream into the sink once per iteration, turn about with
// the reference decoder on the same file, so that both see the same
// machine; the counters per second of audio.
void measureStreams(benchmark::State& state, const char* file, const char* formatBytes, const Reference& reference,
                    const char* sink, double audioSeconds) {
    setenv("HOVRA_AUDIO_OUT", sink, 1);
    std::unique_ptr<hv::test::FakeAudioServer> server = benchAudioServer(file);
    if (!server) {
        state.SkipWithError("missing audio file");
        return;
    }
    double ours = 0;
    double servers = 0;
    double theirs = 0;
    long switches = 0;
    for (auto _ : state) {
        double before = processCpuSeconds();
        double serverBefore = server->cpuSeconds();
        long switchesBefore = contextSwitches();
        if (!playThrough(*server, formatBytes, 2 * audioSeconds + 60)) {
            state.SkipWithError("the stream did not play through");
            return;
        }
        double serverSpent = server->cpuSeconds() - serverBefore;
        double spent = processCpuSeconds() - before - serverSpent;
        servers += serverSpent;
        switches += contextSwitches() - switchesBefore;
        state.SetIterationTime(spent);
        ours += spent;
        std::optional<double> referenceSpent = referenceCpuSeconds(reference);
        if (!referenceSpent) {
            state.SkipWithError("the reference decoder failed");
            return;
        }
        theirs += *referenceSpent;
    }
    double heard = audioSeconds * double(state.iterations());
    state.counters["cpuMsPerAudioSecond"] = 1000 * ours / heard;
    state.counters["referenceCpuMsPerAudioSecond"] = 1000 * theirs / heard;
    // Left out of the player's figure: the sending, with the loopback's
    // delivery into the player's socket, which the sender's thread does.
    state.counters["serverCpuMsPerAudioSecond"] = 1000 * servers / heard;
    state.counters["ratioToReference"] = ours / theirs;
    state.counters["contextSwitchesPerAudioSecond"] = double(switches) / heard;
}

void BM_StreamReader(benchmark::State& state, const char* file, const char* formatBytes, Reference reference) {
    measureStreams(state, file, formatBytes, reference, "instant", kAudioSeconds);
}

void BM_LongStream(benchmark::State& state, const char* file, const char* formatBytes, Reference reference) {
    measureStreams(state, file, formatBytes, reference, "null", kLongAudioSeconds);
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
BENCHMARK_CAPTURE(BM_LongStream, OggQ5, "long.ogg", "o????", tremorReference("long.ogg"))
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_LongStream, Flac16At44k, "long16.flac", "f????", flacReference("long16.flac"))
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
