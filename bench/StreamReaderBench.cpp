// Decoding throughput of each stream reader: ten seconds of a format sent
// by the fake audio server on 127.0.0.1, through the reader and the packet
// path of an AudioStreamer into the instant sink, timed from the start to
// the end of play-out. The counter is seconds of audio per second. The
// audio is made at build time by sox, flac, oggenc and ffmpeg.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Classes/localplayer/AudioStreamer.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/support/FakeAudioServer.h"

namespace {

constexpr double kAudioSeconds = 10;

std::string fileBytes(const std::string& name) {
    std::ifstream file(std::string(HOVRA_BENCH_AUDIO_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The fixed part of a stream command with the five format bytes.
std::vector<uint8_t> strmFrame(const std::string& formatBytes) {
    std::string frame = "strms1" + formatBytes;
    frame.resize(28, '0');
    return {frame.begin(), frame.end()};
}

// Plays the server's reply to its end: the seconds from the start until
// the queue has played everything out (the streaming thread's teardown,
// which waits out its run-loop slice, is not counted); nothing when the
// stream failed.
std::optional<double> playThrough(const hv::test::FakeAudioServer& server, const std::string& formatBytes) {
    hv::AudioStreamer streamer("127.0.0.1", server.port());
    streamer.setRequest("GET /stream HTTP/1.0\r\n\r\n");
    streamer.createFileReader(strmFrame(formatBytes));
    std::optional<std::chrono::steady_clock::time_point> stopped;
    bool idle = false;
    hv::NotificationCenter& center = hv::NotificationCenter::defaultCenter();
    hv::Registration buffered = center.addObserver(&streamer, "Buffered", &streamer,
                                                   [&](const hv::Notification&) { streamer.playBufferWithTime(0); });
    hv::Registration status =
        center.addObserver(&streamer, hv::ASStatusChangedNotification, &streamer, [&](const hv::Notification& note) {
            int state = note.userInfo["state"].intValue();
            if (state == hv::AudioStreamer::StreamerStopped) stopped = std::chrono::steady_clock::now();
            idle = state == hv::AudioStreamer::StreamerIdle;
        });
    auto started = std::chrono::steady_clock::now();
    streamer.start();
    if (!hv::RunLoop::main().runUntil([&] { return idle; }, 60) || !stopped) return std::nullopt;
    return std::chrono::duration<double>(*stopped - started).count();
}

void BM_StreamReader(benchmark::State& state, const char* file, const char* formatBytes) {
    setenv("HOVRA_AUDIO_OUT", "instant", 1);
    hv::test::AudioReply reply;
    reply.body = fileBytes(file);
    if (reply.body.empty()) {
        state.SkipWithError("missing audio file");
        return;
    }
    hv::test::FakeAudioServer server(reply);
    for (auto _ : state) {
        std::optional<double> seconds = playThrough(server, formatBytes);
        if (!seconds) {
            state.SkipWithError("the stream did not play through");
            return;
        }
        state.SetIterationTime(*seconds);
    }
    state.counters["audioSecondsPerSecond"] =
        benchmark::Counter(kAudioSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(BM_StreamReader, Flac16At44k, "tone16.flac", "f????")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_StreamReader, Flac24At96k, "tone24.flac", "f????")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_StreamReader, OggQ5, "tone.ogg", "o????")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_StreamReader, Pcm16, "tone16.raw", "p1321")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_StreamReader, Mp3At320k, "tone.mp3", "m????")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_StreamReader, AacAdts, "tone.aac", "a2???")->Unit(benchmark::kMillisecond)->UseManualTime();
