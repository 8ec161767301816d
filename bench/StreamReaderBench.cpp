// Decoding cost of each stream reader: ten seconds of a format sent by the
// fake audio server on 127.0.0.1, through the reader and the packet path of
// an AudioStreamer into the instant sink. The time is the process's CPU time
// for one stream (every thread, the fake server's sending one too); next to
// it, in the same run, the reference decoder on the same file (flac -d,
// Tremor's ov_read, ffmpeg) and the ratio of the two. The audio is made at
// build time by sox, flac, oggenc and ffmpeg.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "Classes/localplayer/AudioStreamer.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "bench/BenchAudio.h"
#include "tests/support/FakeAudioServer.h"

namespace {

constexpr double kAudioSeconds = 10;
// A fixed count: each stream also runs a reference decoder, and ffmpeg's
// start-up alone takes a third of a second of processor time.
constexpr int kStreams = 20;

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double seconds(const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; }

// What a reference decoder spent: its CPU time as the kernel counted it
// (start-up included) and what it printed on its error output.
struct ChildRun {
    double cpuSeconds = 0;
    std::string errorOutput;
};

// Runs the program with its standard output thrown away; nothing when it
// could not start or did not end well.
std::optional<ChildRun> runChild(const std::vector<std::string>& arguments) {
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(errorPipe[1]);
    ChildRun run;
    char buffer[4096];
    ssize_t got;
    while (spawned == 0 && (got = read(errorPipe[0], buffer, sizeof buffer)) > 0)
        run.errorOutput.append(buffer, size_t(got));
    close(errorPipe[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return run;
}

// ffmpeg's own count (-benchmark) of the CPU time it spent decoding, after
// loading its hundred libraries and opening the file: "bench: utime=0.025s
// stime=0.009s rtime=0.090s".
std::optional<double> ffmpegDecodingSeconds(const std::string& errorOutput) {
    double user = 0;
    double system = 0;
    size_t at = errorOutput.find("bench: utime=");
    if (at == std::string::npos ||
        std::sscanf(errorOutput.c_str() + at, "bench: utime=%lfs stime=%lfs", &user, &system) != 2)
        return std::nullopt;
    return user + system;
}

// How a reference decoder is run on a file, and what of its CPU time is the
// decoding.
struct Reference {
    std::vector<std::string> arguments;
    bool countsItself = false;  // ffmpeg: its own -benchmark figure
};

Reference flacReference(const std::string& file) { return {{"flac", "-s", "-d", "-c", benchAudioPath(file)}}; }

Reference tremorReference(const std::string& file) {
    return {{HOVRA_TREMOR_REFERENCE, benchAudioPath(file), "/dev/null"}};
}

Reference ffmpegReference(std::vector<std::string> inputOptions, const std::string& file) {
    std::vector<std::string> arguments{"ffmpeg", "-hide_banner", "-nostats", "-benchmark"};
    arguments.insert(arguments.end(), inputOptions.begin(), inputOptions.end());
    arguments.insert(arguments.end(), {"-i", benchAudioPath(file), "-f", "null", "-"});
    return {arguments, true};
}

std::optional<double> referenceCpuSeconds(const Reference& reference) {
    std::optional<ChildRun> run = runChild(reference.arguments);
    if (!run) return std::nullopt;
    if (reference.countsItself) return ffmpegDecodingSeconds(run->errorOutput);
    return run->cpuSeconds;
}

// The fixed part of a stream command with the five format bytes.
std::vector<uint8_t> strmFrame(const std::string& formatBytes) {
    std::string frame = "strms1" + formatBytes;
    frame.resize(28, '0');
    return {frame.begin(), frame.end()};
}

// Plays the server's reply to its end, until the streamer is idle again;
// false when the stream failed.
bool playThrough(const hv::test::FakeAudioServer& server, const std::string& formatBytes) {
    hv::AudioStreamer streamer("127.0.0.1", server.port());
    streamer.setRequest("GET /stream HTTP/1.0\r\n\r\n");
    streamer.createFileReader(strmFrame(formatBytes));
    bool stopped = false;
    bool idle = false;
    hv::NotificationCenter& center = hv::NotificationCenter::defaultCenter();
    hv::Registration buffered = center.addObserver(&streamer, "Buffered", &streamer,
                                                   [&](const hv::Notification&) { streamer.playBufferWithTime(0); });
    hv::Registration status =
        center.addObserver(&streamer, hv::ASStatusChangedNotification, &streamer, [&](const hv::Notification& note) {
            int state = note.userInfo["state"].intValue();
            stopped = stopped || state == hv::AudioStreamer::StreamerStopped;
            idle = state == hv::AudioStreamer::StreamerIdle;
        });
    streamer.start();
    return hv::RunLoop::main().runUntil([&] { return idle; }, 60) && stopped;
}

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
