// The program from its process start to the first frame it draws, against a
// server of five players: headless (drawn into memory) and in its window on
// a virtual X server. The program runs on one core, as the goal is set.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Storage/FileSystem.h"
#include "tests/UI/XvfbDisplay.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {
namespace {

constexpr const char* kFirstFrameLine = "First frame drawn";

// Starts hovra on the first core with the arguments and waits for the line
// that says it drew its first frame; the seconds from the fork to that line,
// or a negative value when it never came.
double secondsToFirstFrame(std::vector<std::string> arguments) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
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
        std::vector<char*> argv{const_cast<char*>(HOVRA_PROGRAM)};
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(HOVRA_PROGRAM, argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string output;
    double seconds = -1;
    while (seconds < 0) {
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, 10000) <= 0) break;
        char buffer[512];
        ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        output.append(buffer, size_t(got));
        if (output.find(kFirstFrameLine) != std::string::npos)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - forked).count();
    }
    close(pipeFds[0]);
    if (seconds < 0) kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return seconds;
}

void startToFirstFrame(benchmark::State& state, bool headless) {
    // Discovery and every connection stay on this machine.
    setenv("HOVRA_LOOPBACK_ONLY", "1", 1);
    FakeMusicServer fake;
    for (int n = 0; n < 5; ++n) fake.playerModel().addPlayer(FakePlayer::numbered(n));
    if (!fake.start()) return state.SkipWithError("the fake server did not start");
    std::unique_ptr<XvfbDisplay> xvfb;
    if (headless) {
        unsetenv("DISPLAY");
    } else {
        xvfb = std::make_unique<XvfbDisplay>();
        if (!xvfb->isRunning()) return state.SkipWithError("Xvfb did not start");
        setenv("NO_AT_BRIDGE", "1", 1);
    }
    for (auto _ : state) {
        std::string data = FileSystem::temporaryDirectory() + "/hovra-bench-XXXXXX";
        if (!mkdtemp(data.data())) return state.SkipWithError("no data directory");
        std::vector<std::string> arguments{"--server", fake.baseURL(), "--data", data, "--first-frame"};
        if (headless) arguments.push_back("--headless");
        double seconds = secondsToFirstFrame(arguments);
        std::filesystem::remove_all(data);
        if (seconds < 0) return state.SkipWithError("hovra drew no first frame");
        state.SetIterationTime(seconds);
    }
}

void BM_ProcessStartToFirstFrameHeadless(benchmark::State& state) { startToFirstFrame(state, true); }
void BM_ProcessStartToWindowsFirstFrame(benchmark::State& state) { startToFirstFrame(state, false); }

BENCHMARK(BM_ProcessStartToFirstFrameHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ProcessStartToWindowsFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace hv
