/*
 * Runs a PipeWire sound server apart from the user's, records what its sink plays and measures the
 * recording. The constructor only prepares folders and environment; start() spawns the daemons in
 * order, waiting for the sockets they need and at last for the default sink. A MonitorRecording
 * then runs parec against the server's address, and its thread fills samples_ and arrivals_ under
 * mutex_, from which heardAt() and indexAt() turn positions into times and back. The functions in
 * heard work on plain vectors of samples and share no state.
 */
#include "tests/support/PrivateSoundServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <limits>

#include "Platform/Storage/FileSystem.h"
#include "tests/support/Patience.h"

extern char** environ;

namespace hv {

namespace {

constexpr int kRecordingRate = 44100;
constexpr auto kPoll = std::chrono::milliseconds(50);
// The daemons' configuration, the tests' own.
constexpr char kConfiguration[] = HOVRA_SOUND_SERVER_CONFIGURATION;

std::string freshDirectory() {
    std::string path = FileSystem::temporaryDirectory() + "/hovra-sound-XXXXXX";
    return mkdtemp(path.data()) ? path : FileSystem::temporaryDirectory();
}

// The child's argument and environment vectors, made before the fork: the
// child of a process with threads may not allocate.
struct ChildArguments {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::vector<char*> argv;
    std::vector<char*> envp;
    // The extra variables come before the process's own, as glibc's getenv returns the first entry
    // of a name. Both vectors of strings are complete before a pointer into them is taken: a later
    // push_back could move the strings and leave argv or envp dangling.
    ChildArguments(std::vector<std::string> args, const std::vector<std::string>& extra) : arguments(std::move(args)) {
        for (const std::string& variable : extra) environment.push_back(variable);
        for (char** variable = environ; *variable; ++variable) environment.push_back(*variable);
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        for (std::string& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);
    }
};

// In the child, before its exec: it ends with the test's process, even one
// that ends without its destructors (a crash, a time-out's kill).
void endWithParent() { prctl(PR_SET_PDEATHSIG, SIGTERM); }

// The guard matters: kill(-1) would signal every process the user may signal, and kill(0) the
// test's own group. SIGCONT comes first because a paused child would not act on SIGTERM, and
// waitpid would then wait without end.
void endChild(pid_t pid, int signal = SIGTERM) {
    if (pid <= 0) return;
    kill(pid, SIGCONT);
    kill(pid, signal);
    waitpid(pid, nullptr, 0);
}

}  // namespace

PrivateSoundServer::PrivateSoundServer() : directory_(freshDirectory()) {
    // -1 is also a valid nice value, so only errno tells a failure. The daemons are forked later
    // and inherit the raised priority: from 0 it becomes -10.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, 0);
    if (errno == 0) {
        niceBefore_ = nice;
        setpriority(PRIO_PROCESS, 0, nice - 10);  // refused without the right: as before
    }
    logPath_ = directory_ + "/daemons.log";
    std::string runtime = directory_ + "/run";
    mkdir(runtime.c_str(), 0700);
    address_ = "unix:" + runtime + "/pulse/native";
    std::string configuration = directory_ + "/config";
    // Everything the daemons read and keep is the tests' own or goes into
    // the directory: no user's own server, configuration or state is
    // reached, whatever the environment names.
    environment_ = {"XDG_RUNTIME_DIR=" + runtime,
                    "HOME=" + directory_,
                    "XDG_CONFIG_HOME=" + configuration,
                    "XDG_STATE_HOME=" + directory_ + "/state",
                    "PIPEWIRE_RUNTIME_DIR=" + runtime,
                    "PIPEWIRE_REMOTE=pipewire-0",
                    "PULSE_RUNTIME_PATH=" + runtime + "/pulse",
                    "PULSE_SERVER=" + address_,
                    std::string("WIREPLUMBER_CONFIG_DIR=") + kConfiguration + "/wireplumber"};
    // After the machine's configuration ALSA reads ~/.asoundrc and
    // $XDG_CONFIG_HOME/alsa/asoundrc, both this directory's, no file of the
    // user's: its default device is the pulse plugin's, which plays to
    // PULSE_SERVER, as a desktop's sound server sets it.
    std::filesystem::create_directories(configuration + "/alsa");
    std::ofstream(configuration + "/alsa/asoundrc") << "pcm.!default { type pulse }\nctl.!default { type pulse }\n";
    scoped_.set("PULSE_SERVER", address_.c_str());
    scoped_.set("HOME", directory_.c_str());
    scoped_.set("XDG_CONFIG_HOME", configuration.c_str());
}

PrivateSoundServer::~PrivateSoundServer() {
    stop();
    // The bus outlives stop(), so that a restart can use it again; it ends here, after the daemons
    // connected to it.
    endChild(bus_);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
    setpriority(PRIO_PROCESS, 0, niceBefore_);
}

pid_t PrivateSoundServer::spawn(const std::vector<std::string>& arguments) {
    ChildArguments child(arguments, environment_);
    // Several daemons write to this one log: O_APPEND puts each write at its end, so none
    // overwrites another's.
    int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    pid_t pid = fork();
    if (pid == 0) {
        // Linux sends this signal when the thread that forked ends, not only the whole process, so
        // start() belongs on a thread that outlives the use of the server.
        endWithParent();
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        execvpe(child.argv[0], child.argv.data(), child.envp.data());
        _exit(127);
    }
    if (log >= 0) close(log);
    return pid;
}

// Runs pactl to its end and is true only when it exited with 0; output gets what it printed, even
// on failure. substr(5) drops "unix:" from the address and leaves the socket's path.
bool PrivateSoundServer::pactl(const std::vector<std::string>& arguments, std::string* output) {
    std::vector<std::string> command{"pactl", "--server=" + address_.substr(5)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildArguments child(command, environment_);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
        endWithParent();
        dup2(fds[1], STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        execvpe(child.argv[0], child.argv.data(), child.envp.data());
        _exit(127);
    }
    // Unless the parent closes its writing end, the read below never meets the end of the output.
    close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(got));
    close(fds[0]);
    int status = 0;
    // Waiting comes after reading: a child blocked on a full pipe would never exit.
    waitpid(pid, &status, 0);
    if (output) *output = text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PrivateSoundServer::start() {
    // On a running server start() is thus a restart, with the same directory and address.
    stop();
    // One deadline for both socket waits together; awaitDefaultSink() sets another of its own.
    auto patience = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
    auto awaitSocket = [&](const std::string& path) {
        while (access(path.c_str(), F_OK) != 0) {
            if (std::chrono::steady_clock::now() > patience) return false;
            std::this_thread::sleep_for(kPoll);
        }
        return true;
    };
    // WirePlumber wants a session bus: one of the server's own, for its life.
    if (bus_ <= 0) {
        std::string socket = directory_ + "/bus";
        bus_ = spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket});
        if (!awaitSocket(socket)) return false;
        // spawn() copies environment_ at each call, so the daemons started from here on know the
        // bus.
        environment_.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + socket);
    }
    // The session manager and the PulseAudio service connect to PipeWire
    // once, as they start: its socket is there first.
    daemons_.push_back(spawn({"pipewire", "-c", std::string(kConfiguration) + "/pipewire.conf"}));
    if (!awaitSocket(directory_ + "/run/pipewire-0")) return false;
    daemons_.push_back(spawn({"wireplumber"}));
    daemons_.push_back(spawn({"pipewire", "-c", std::string(kConfiguration) + "/pipewire-pulse.conf"}));
    return awaitDefaultSink();
}

// Until the PulseAudio service answers and the session manager has made
// the sink the default, a stream would be linked to nothing.
bool PrivateSoundServer::awaitDefaultSink() {
    auto patience = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
    for (;;) {
        std::string info;
        // The line's end is part of the match, so a sink whose name merely begins with "hovra"
        // does not pass.
        if (pactl({"info"}, &info) && info.find("Default Sink: hovra\n") != std::string::npos) return true;
        if (std::chrono::steady_clock::now() > patience) return false;
        std::this_thread::sleep_for(kPoll);
    }
}

void PrivateSoundServer::stop() {
    // The PulseAudio service first, as a service manager stops them.
    for (auto daemon = daemons_.rbegin(); daemon != daemons_.rend(); ++daemon) endChild(*daemon);
    // These pids are reaped and may be given to other processes: pause(), resume() and the next
    // stop() must not find them.
    daemons_.clear();
}

// Stops the sound daemons only; the session bus is not among them and runs on.
void PrivateSoundServer::pause() {
    for (pid_t daemon : daemons_) kill(daemon, SIGSTOP);
}

void PrivateSoundServer::resume() {
    for (pid_t daemon : daemons_) kill(daemon, SIGCONT);
}

std::string PrivateSoundServer::log() const {
    std::ifstream in(logPath_);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// ----- Recording

MonitorRecording::MonitorRecording(const PrivateSoundServer& server) : rate_(kRecordingRate) {
    // Two channels of 16 bits make the 4-byte frames read() counts in. The low latency keeps the
    // arrival times close to the moment of playing.
    ChildArguments child({"parec", "--server=" + server.address().substr(5), "--device=hovra.monitor",
                          "--format=s16le", "--rate=" + std::to_string(rate_), "--channels=2", "--raw",
                          "--latency-msec=10"},
                         {});
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        endWithParent();
        dup2(fds[1], STDOUT_FILENO);
        execvpe(child.argv[0], child.argv.data(), child.envp.data());
        _exit(127);
    }
    close(fds[1]);
    output_ = fds[0];
    // Started last, as the thread reads output_ at once.
    reader_ = std::thread([this] { read(); });
}

MonitorRecording::~MonitorRecording() { stop(); }

// The order is needed: parec's end closes the pipe's last writing end, which ends read() and lets
// the join return, and only then is the descriptor closed, so the thread never reads from a closed
// or reused one. Each step is skipped once done, so the destructor may call this again.
void MonitorRecording::stop() {
    if (pid_ > 0) endChild(std::exchange(pid_, -1));
    if (reader_.joinable()) reader_.join();
    if (output_ >= 0) close(std::exchange(output_, -1));
}

void MonitorRecording::read() {
    std::vector<int16_t> frames(4096 * 2);
    size_t pending = 0;  // bytes of a frame cut by the last read
    auto* bytes = reinterpret_cast<char*>(frames.data());
    for (;;) {
        ssize_t got = ::read(output_, bytes + pending, frames.size() * sizeof(int16_t) - pending);
        if (got <= 0) break;
        Clock::time_point now = Clock::now();
        size_t total = pending + size_t(got);
        // A read may end inside a frame: 10 bytes make 2 whole frames, and the 2 bytes left move
        // to the front, where the next read continues them.
        size_t whole = total / 4;
        {
            std::lock_guard lock(mutex_);
            // Keeps the first channel only, so an index into samples_ counts frames.
            for (size_t i = 0; i < whole; ++i) samples_.push_back(frames[2 * i]);
            // The number of samples held after this read, with its time. Neither ever falls from
            // one entry to the next, which the binary searches rely on.
            arrivals_.emplace_back(samples_.size(), now);
        }
        grown_.notify_all();
        pending = total - whole * 4;
        std::memmove(bytes, bytes + whole * 4, pending);
    }
}

std::vector<int16_t> MonitorRecording::samples() const {
    std::lock_guard lock(mutex_);
    return samples_;
}

// The last sample of a read was heard as it arrived, the others before it
// at the rate.
MonitorRecording::Clock::time_point MonitorRecording::heardAt(size_t index) const {
    std::lock_guard lock(mutex_);
    // Finds the read that brought the sample, then counts back from its last one. With reads
    // ending at 441 and 882 samples, index 500 came with the second, 882 - 1 - 500 = 381 samples
    // before its end: about 8.6 ms earlier at 44100. A sample not yet recorded gives the latest
    // time there is.
    auto arrival = std::lower_bound(arrivals_.begin(), arrivals_.end(), index + 1,
                                    [](const auto& read, size_t held) { return read.first < held; });
    if (arrival == arrivals_.end()) return Clock::time_point::max();
    auto early = std::chrono::duration<double>(double(arrival->first - 1 - index) / rate_);
    return arrival->second - std::chrono::duration_cast<Clock::duration>(early);
}

size_t MonitorRecording::indexAt(Clock::time_point moment) const {
    std::lock_guard lock(mutex_);
    // The reverse of heardAt(), from the first read at or after the moment. For a moment 5 ms
    // before a read that ended at 882 samples, 220 are taken off and 662 remain. A moment before
    // the recording gives 0, one after the last read all samples held.
    auto arrival = std::lower_bound(arrivals_.begin(), arrivals_.end(), moment,
                                    [](const auto& read, Clock::time_point at) { return read.second < at; });
    if (arrival == arrivals_.end()) return samples_.size();
    double early = std::chrono::duration<double>(arrival->second - moment).count() * rate_;
    return arrival->first - std::min(arrival->first, size_t(early));
}

// False when the count is not reached within the patience; the end of the recording does not cut
// the wait short.
bool MonitorRecording::waitForSamples(size_t count) const {
    std::unique_lock lock(mutex_);
    return grown_.wait_for(lock, std::chrono::duration<double>(kPatience), [&] { return samples_.size() >= count; });
}

// ----- What was heard

namespace heard {

// In decibels below full scale: a peak of 16384 gives about -6.0. Silence and an empty range give
// minus infinity. The samples are widened to int first, as 32768 does not fit an int16_t.
double peakLevel(const std::vector<int16_t>& samples, size_t from, size_t count) {
    int peak = 0;
    for (size_t i = from; i < std::min(samples.size(), from + count); ++i) peak = std::max(peak, std::abs(int(samples[i])));
    return peak == 0 ? -std::numeric_limits<double>::infinity() : 20 * std::log10(peak / 32768.0);
}

// Counts the passages from negative to non-negative: n of them span n - 1 periods. Rises at 100,
// 200 and 300 at a rate of 44100 give 2 * 44100 / 200 = 441 Hz. With fewer than two the result is
// 0.
double frequency(const std::vector<int16_t>& samples, size_t from, size_t count, int rate) {
    size_t end = std::min(samples.size(), from + count);
    std::vector<size_t> rises;
    for (size_t i = from + 1; i < end; ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0) rises.push_back(i);
    if (rises.size() < 2) return 0;
    return double(rises.size() - 1) * rate / double(rises.back() - rises.front());
}

namespace {

// Measures parts of a twentieth of a second (2205 samples at 44100) and takes their median, so a
// click or gap in a few parts does not move the result. Of an even number of parts it is the upper
// middle one. A remainder shorter than a part is left out, and a range without one whole part
// gives 0, which as a level would read as full scale.
double medianOfParts(const std::vector<int16_t>& samples, size_t from, size_t count, int rate,
                     const std::function<double(size_t at, size_t part)>& measure) {
    size_t part = size_t(rate / 20);
    std::vector<double> values;
    for (size_t at = from; at + part <= std::min(samples.size(), from + count); at += part)
        values.push_back(measure(at, part));
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

}  // namespace

double steadyLevel(const std::vector<int16_t>& samples, size_t from, size_t count, int rate) {
    return medianOfParts(samples, from, count, rate,
                         [&](size_t at, size_t part) { return peakLevel(samples, at, part); });
}

// Each part needs two rises to measure, so tones below 20 Hz give 0.
double steadyFrequency(const std::vector<int16_t>& samples, size_t from, size_t count, int rate) {
    return medianOfParts(samples, from, count, rate,
                         [&](size_t at, size_t part) { return frequency(samples, at, part, rate); });
}

// Gives the start and length of each run of at least minimum samples below the threshold. For 50,
// 0, 0, 0, 50 with minimum 3 and threshold 10 that is (1, 3). The loop goes one past the last
// sample, so that a run reaching the end is closed too.
std::vector<std::pair<size_t, size_t>> silences(const std::vector<int16_t>& samples, size_t minimum, int threshold) {
    std::vector<std::pair<size_t, size_t>> found;
    size_t start = 0;
    for (size_t i = 0; i <= samples.size(); ++i) {
        bool quiet = i < samples.size() && std::abs(int(samples[i])) < threshold;
        if (quiet) continue;
        if (i - start >= minimum) found.emplace_back(start, i - start);
        start = i + 1;
    }
    return found;
}

// Finds where in source the recorded stretch fits best, trying each position within reach of near.
// The score is the correlation divided by both energies, so loudness does not matter: the same
// shape at half the volume still scores 1. A silent stretch scores 0 everywhere and yields the
// first position tried, so the stretch should hold sound. The result is -1 when it runs past the
// recording or no position fits inside source.
long alignment(const std::vector<int16_t>& recorded, size_t at, size_t length, const std::vector<int16_t>& source,
               long near, long reach) {
    if (at + length > recorded.size()) return -1;
    double recordedEnergy = 0;
    for (size_t i = 0; i < length; ++i) recordedEnergy += double(recorded[at + i]) * recorded[at + i];
    long best = -1;
    double bestScore = -1;
    for (long position = std::max(0L, near - reach); position <= near + reach; ++position) {
        // Later positions would reach even further past the end.
        if (size_t(position) + length > source.size()) break;
        double product = 0, energy = 0;
        for (size_t i = 0; i < length; ++i) {
            double s = source[size_t(position) + i];
            product += s * recorded[at + i];
            energy += s * s;
        }
        double score = energy > 0 && recordedEnergy > 0 ? product / std::sqrt(energy * recordedEnergy) : 0;
        if (score > bestScore) {
            bestScore = score;
            best = position;
        }
    }
    return best;
}

}  // namespace heard

}  // namespace hv
