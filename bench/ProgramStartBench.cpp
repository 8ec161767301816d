// The program from its process start to the first frame it draws, against a
// server of five players: headless (drawn into memory) and in its window on
// a virtual X server, beside a trivial GTK window of the same size on the
// same kind of server (bench/TrivialWindow.cpp), the floor a GTK program's
// start stands on. The program runs on one core, as the goal is set; the
// time is the wall time from the fork, and cpu_ms the processor time the
// program had used by then (which a busy machine does not stretch).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Storage/FileSystem.h"
#include "Platform/UI/Screen.h"
#include "bench/ProgramDisplay.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {
namespace {

constexpr const char* kFirstFrameLine = "First frame drawn";

struct FirstFrame {
    double seconds = -1;        // from the fork to the line
    double processorMs = 0;     // as the program reports it
    double reportedMs = 0;      // the program's own figure, from its process's start
};

// Starts the program (hovra, or the trivial window) on the first core with
// the arguments and waits for the line that says it drew its first frame;
// seconds stays negative when it never came.
FirstFrame firstFrame(const char* program, std::vector<std::string> arguments) {
    FirstFrame result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    auto forked = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(0, &one);
        sched_setaffinity(0, sizeof one, &one);
        dup2(pipeFds[1], STDOUT_FILENO);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        close(pipeFds[0]);
        std::vector<char*> argv{const_cast<char*>(program)};
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string output;
    while (result.seconds < 0) {
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, 10000) <= 0) break;
        char buffer[512];
        ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        output.append(buffer, size_t(got));
        size_t line = output.find(kFirstFrameLine);
        if (line == std::string::npos || output.find('\n', line) == std::string::npos) continue;
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - forked).count();
        result.reportedMs = std::atof(output.c_str() + line + std::strlen(kFirstFrameLine));
        size_t processor = output.find('(', line);
        if (processor != std::string::npos) result.processorMs = std::atof(output.c_str() + processor + 1);
    }
    close(pipeFds[0]);
    if (result.seconds < 0) kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return result;
}

void startToFirstFrame(benchmark::State& state, bool headless) {
    // Discovery and every connection stay on this machine.
    setenv("HOVRA_LOOPBACK_ONLY", "1", 1);
    FakeMusicServer fake;
    for (int n = 0; n < 5; ++n) fake.playerModel().addPlayer(FakePlayer::numbered(n));
    if (!fake.start()) return state.SkipWithError("the fake server did not start");
    ProgramDisplay display(headless);
    if (display.failed()) return state.SkipWithError("Xvfb did not start");
    double processorMs = 0;
    double reportedMs = 0;
    for (auto _ : state) {
        std::string data = FileSystem::temporaryDirectory() + "/hovra-bench-XXXXXX";
        if (!mkdtemp(data.data())) return state.SkipWithError("no data directory");
        std::vector<std::string> arguments{"--server", fake.baseURL(), "--data", data, "--first-frame"};
        if (headless) arguments.push_back("--headless");
        FirstFrame frame = firstFrame(HOVRA_PROGRAM, arguments);
        std::filesystem::remove_all(data);
        if (frame.seconds < 0) return state.SkipWithError("hovra drew no first frame");
        state.SetIterationTime(frame.seconds);
        processorMs += frame.processorMs;
        reportedMs += frame.reportedMs;
    }
    state.counters["cpu_ms"] = benchmark::Counter(processorMs / double(state.iterations()));
    state.counters["reported_ms"] = benchmark::Counter(reportedMs / double(state.iterations()));
}

void BM_ProcessStartToFirstFrameHeadless(benchmark::State& state) { startToFirstFrame(state, true); }
void BM_ProcessStartToWindowsFirstFrame(benchmark::State& state) { startToFirstFrame(state, false); }

// The floor beside BM_ProcessStartToWindowsFirstFrame: GTK, cairo and Pango
// alone, a window of the program's size.
void BM_TrivialGtkWindowsFirstFrame(benchmark::State& state) {
    ProgramDisplay display(false);
    if (display.failed()) return state.SkipWithError("Xvfb did not start");
    Rect size = Screen::mainScreen().bounds();
    std::vector<std::string> arguments{std::to_string(int(size.width())), std::to_string(int(size.height()))};
    double processorMs = 0;
    for (auto _ : state) {
        FirstFrame frame = firstFrame(HOVRA_TRIVIAL_WINDOW, arguments);
        if (frame.seconds < 0) return state.SkipWithError("the trivial window drew no first frame");
        state.SetIterationTime(frame.seconds);
        processorMs += frame.processorMs;
    }
    state.counters["cpu_ms"] = benchmark::Counter(processorMs / double(state.iterations()));
}

BENCHMARK(BM_ProcessStartToFirstFrameHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ProcessStartToWindowsFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TrivialGtkWindowsFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace hv
