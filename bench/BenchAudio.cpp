#include "bench/BenchAudio.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

#include "Classes/localplayer/AudioStreamer.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

std::string benchAudioPath(const std::string& name) { return std::string(HOVRA_BENCH_AUDIO_DIR) + "/" + name; }

std::string benchAudioBytes(const std::string& name) {
    std::ifstream file(benchAudioPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::unique_ptr<hv::test::FakeAudioServer> benchAudioServer(const std::string& name) {
    hv::test::AudioReply reply;
    reply.body = benchAudioBytes(name);
    if (reply.body.empty()) return nullptr;
    return std::make_unique<hv::test::FakeAudioServer>(std::move(reply));
}

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

namespace {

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

}  // namespace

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

namespace {

// The fixed part of a stream command with the five format bytes.
std::vector<uint8_t> strmFrame(const std::string& formatBytes) {
    std::string frame = "strms1" + formatBytes;
    frame.resize(28, '0');
    return {frame.begin(), frame.end()};
}

}  // namespace

bool playThrough(const hv::test::FakeAudioServer& server, const std::string& formatBytes, double timeout) {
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
    // The notices that end it wake the loop: it sleeps to the limit, so that
    // the stream's cost holds no wake-ups of the harness (each costs about
    // 0.2 ms of CPU on a virtual machine whose processor went idle).
    auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    auto remaining = [&] { return std::chrono::duration<double>(limit - std::chrono::steady_clock::now()).count(); };
    while (!idle && remaining() > 0) hv::RunLoop::main().runOnce(remaining());
    return idle && stopped;
}

