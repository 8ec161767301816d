// The program idle: joined to a server whose players are all stopped (the
// current one with a playlist, so the panel shows a stopped track), as a
// player of that server itself, headless and in its window on a virtual X
// server. Start-up ends with the last catalogue list preloaded (37 s after
// the launch); after 45 s, one minute is counted: the wake-ups of
// all the program's threads (their context switches, voluntary and
// nonvoluntary, from /proc; what the server sends wakes it too: the fake
// asks the program's player for its status every 4 s, as a real server
// does) and the processor time they used (/proc/PID/task/*/schedstat, in
// nanoseconds), as a share of one core. Each benchmark takes 105 s.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Storage/FileSystem.h"
#include "bench/ProgramDisplay.h"
#include "bench/RecordedHomeMenu.h"
#include "tests/support/FakeLibraryContent.h"
#include "tests/support/FakeMenus.h"
#include "tests/support/FakeMusicServer.h"

extern char** environ;

namespace hv {
namespace {

constexpr auto kSettle = std::chrono::seconds(45);
constexpr auto kCounted = std::chrono::seconds(60);
constexpr auto kStatusRequests = std::chrono::seconds(4);

// What one thread of the program has done so far.
struct ThreadUse {
    long switches = 0;
    long voluntary = 0;
    long long cpuNanos = 0;
};

long statusField(const std::string& status, const std::string& name) {
    size_t at = status.find(name + ":");
    return at == std::string::npos ? 0 : std::atol(status.c_str() + at + name.size() + 1);
}

// The main menu's entries as the recorded server sent them.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// By thread id, every thread the process has now.
std::map<std::string, ThreadUse> threadsOf(pid_t pid) {
    std::map<std::string, ThreadUse> threads;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::string status = fileText(task.path() / "status");
        ThreadUse use;
        use.voluntary = statusField(status, "voluntary_ctxt_switches");
        use.switches = use.voluntary + statusField(status, "nonvoluntary_ctxt_switches");
        use.cpuNanos = std::atoll(fileText(task.path() / "schedstat").c_str());
        threads[task.path().filename().string()] = use;
    }
    return threads;
}

// The difference; a thread made meanwhile counts whole, one that ended is lost.
ThreadUse usedBetween(const std::map<std::string, ThreadUse>& before, const std::map<std::string, ThreadUse>& after) {
    ThreadUse used;
    for (const auto& [tid, now] : after) {
        auto earlier = before.find(tid);
        ThreadUse start = earlier == before.end() ? ThreadUse{} : earlier->second;
        used.switches += now.switches - start.switches;
        used.voluntary += now.voluntary - start.voluntary;
        used.cpuNanos += now.cpuNanos - start.cpuNanos;
    }
    return used;
}

// Everything the child needs is made before the fork: the fake server's
// threads may hold the allocator's lock at that moment.
pid_t startProgram(FakeMusicServer& fake, const std::string& data, bool headless) {
    std::vector<std::string> arguments{HOVRA_PROGRAM, "--server", fake.baseURL(), "--data", data};
    if (headless) arguments.push_back("--headless");
    std::vector<std::string> environment{"HOVRA_SLIMPROTO_PORT=" + std::to_string(fake.slimProto().port())};
    for (char** variable = environ; *variable; ++variable) environment.emplace_back(*variable);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execve(HOVRA_PROGRAM, argv.data(), envp.data());
        _exit(127);
    }
    close(quiet);
    return pid;
}

void BM_IdleProgram(benchmark::State& state, bool headless) {
    // A server as a real one is, but with nothing playing: the recorded
    // library and home menu (without a menu the program's menu model keeps
    // asking for it), the current player stopped on a playlist of that library.
    FakeMusicServer fake;
    fake.library().setContent(FakeLibraryContent::captured());
    Value menu = recordedHomeMenu();
    if (!menu.isArray()) return state.SkipWithError("no recorded home menu");
    FakeMenus(fake).serveMainMenu(menu);
    FakePlayer current = FakePlayer::kitchen();
    current.playlist = FakePlayer::sampleAlbum();
    fake.playerModel().addPlayer(current);
    for (int n = 1; n < 3; ++n) fake.playerModel().addPlayer(FakePlayer::numbered(n));
    if (!fake.start()) return state.SkipWithError("the fake server did not start");
    fake.slimProto().askStatusEvery(kStatusRequests);
    ProgramDisplay display(headless);
    if (display.failed()) return state.SkipWithError("Xvfb did not start");
    ThreadUse used;
    for (auto _ : state) {
        std::string data = FileSystem::temporaryDirectory() + "/hovra-bench-XXXXXX";
        if (!mkdtemp(data.data())) return state.SkipWithError("no data directory");
        pid_t pid = startProgram(fake, data, headless);
        std::this_thread::sleep_for(kSettle);
        auto before = threadsOf(pid);
        std::this_thread::sleep_for(kCounted);
        auto after = threadsOf(pid);
        bool running = waitpid(pid, nullptr, WNOHANG) == 0;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::filesystem::remove_all(data);
        if (!running || after.empty()) return state.SkipWithError("hovra ended before the minute was counted");
        used = usedBetween(before, after);
        state.SetIterationTime(std::chrono::duration<double>(kCounted).count());
    }
    double minutes = std::chrono::duration<double>(kCounted).count() / 60.0;
    state.counters["wakeups_per_min"] = double(used.switches) / minutes;
    state.counters["voluntary_per_min"] = double(used.voluntary) / minutes;
    state.counters["cpu_percent"] = double(used.cpuNanos) / 1e9 / (minutes * 60.0) * 100.0;
}

BENCHMARK_CAPTURE(BM_IdleProgram, Headless, true)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_IdleProgram, InWindow, false)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace hv
