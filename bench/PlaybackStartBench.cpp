// How soon a start is heard: the player (SqueezeController) joined to the
// fake SlimProto server on 127.0.0.1, the time from the server sending
// `strm s` to the first frames written to the paced recording sink. Each
// stream is stopped with `strm q` before the next.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "Classes/localplayer/AudioStreamer.h"
#include "Classes/localplayer/NetworkUtilities.h"
#include "Classes/localplayer/SqueezeController.h"
#include "Platform/Audio/AudioOutputQueue.h"
#include "Platform/Audio/RecordingSink.h"
#include "Platform/Foundation/RunLoop.h"
#include "bench/BenchAudio.h"
#include "tests/support/FakeAudioServer.h"
#include "tests/support/FakeSlimServer.h"

namespace {

constexpr char kMacText[] = "00:04:20:12:34:56";
constexpr double kTimeout = 10;
// A fixed count: stopping each stream costs more than its start.
constexpr int kStartedStreams = 30;

bool runUntil(const std::function<bool()>& condition) { return hv::RunLoop::main().runUntil(condition, kTimeout); }

bool sawEvent(const hv::FakeSlimServer& slim, const std::string& event) {
    for (const std::string& sent : slim.statEvents())
        if (sent == event) return true;
    return false;
}

// A start as the server sends it, for the audio server on loopback.
hv::StrmCommand startCommand(const hv::test::FakeAudioServer& audio, char format) {
    hv::StrmCommand command;
    command.format = format;
    if (format != 'p') command.pcmSampleSize = command.pcmSampleRate = command.pcmChannels = '?';
    command.serverPort = uint16_t(audio.port());
    command.httpHeader = std::string("GET /stream?player=") + kMacText + " HTTP/1.0\r\n\r\n";
    return command;
}

// Stops the stream and waits until the player is idle again.
bool stopStream(hv::FakeSlimServer& slim, hv::SqueezeController& controller) {
    hv::StrmCommand stop;
    stop.command = 'q';
    slim.clearRecords();
    slim.sendStrm(stop);
    return runUntil([&] { return sawEvent(slim, "STMf") && controller.streamer() && controller.streamer()->isIdle(); });
}

void BM_StartToFirstSample(benchmark::State& state, const char* file, char format) {
    setenv("HOVRA_AUDIO_OUT", "record", 1);
    hv::test::AudioReply reply;
    reply.body = benchAudioBytes(file);
    hv::test::FakeAudioServer audio(reply);
    hv::FakeSlimServer slim;
    slim.setGreets(false);
    hv::SqueezeController::setSlimProtoPort(slim.port());
    hv::NetworkUtilities::setConfiguredMacAddress(hv::NetworkUtilities::parseMacAddress(kMacText));
    hv::SqueezeController& controller = hv::SqueezeController::sharedSqueezeController();
    if (reply.body.empty() || !controller.initSingleton("127.0.0.1", true) ||
        !runUntil([&] { return !slim.helos().empty(); })) {
        state.SkipWithError("the player did not join");
        return;
    }
    hv::RecordingSink::Tape& tape = hv::RecordingSink::tape();
    for (auto _ : state) {
        tape.clear();
        uint64_t sentAt = hv::AudioOutputQueue::hostTime();
        slim.sendStrm(startCommand(audio, format));
        if (!runUntil([&] { return tape.firstWriteHostTime() != 0; })) {
            state.SkipWithError("nothing was heard");
            break;
        }
        state.SetIterationTime(double(tape.firstWriteHostTime() - sentAt) / 1e9);
        if (!stopStream(slim, controller)) {
            state.SkipWithError("the stream did not stop");
            break;
        }
    }
    controller.finishStreams();
    hv::NetworkUtilities::setConfiguredMacAddress(std::nullopt);
    hv::RunLoop::main().drain();
    unsetenv("HOVRA_AUDIO_OUT");
}

}  // namespace

BENCHMARK_CAPTURE(BM_StartToFirstSample, Pcm16, "tone16.raw", 'p')
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kStartedStreams)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_StartToFirstSample, Flac16At44k, "tone16.flac", 'f')
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kStartedStreams)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_StartToFirstSample, Mp3At320k, "tone.mp3", 'm')
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kStartedStreams)
    ->UseManualTime();
