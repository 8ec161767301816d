#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScopedEnvironment.h"

namespace hv {

// A desktop's sound server of the test's own, headless, in a runtime
// directory of its own: PipeWire, its session manager WirePlumber (on a
// private session bus, which WirePlumber needs) and a second PipeWire
// serving the PulseAudio protocol, each run from the tests' own
// configuration (tests/support/sound-server), so that neither the
// machine's nor the user's configuration, state or service is read or
// started. It plays into its one sink, "hovra", which plays into nothing
// and whose monitor a MonitorRecording records; nothing reaches a sound
// card or the user's own server. While it lives PULSE_SERVER names it, and
// HOME and XDG_CONFIG_HOME name its directory, whose ALSA configuration
// sends ALSA's default device there, as a desktop's does: for the test and
// the programs it starts, ALSA's "pulse" and default devices play there.
// Its processes end with it, or with the test's process however that ends.
// As a desktop's sound server is given real-time priority, the sound runs
// ahead of other work where the user may raise it (root, CAP_SYS_NICE):
// the thread that makes the server is raised by 10 while it lives, and what
// it starts meanwhile inherits that, the daemons, the recorder and the
// player's threads; elsewhere nothing changes. Without it, on cores other
// processes keep busy, the server misses its deadlines and the recordings
// have holes.
class PrivateSoundServer {
public:
    PrivateSoundServer();
    // Stops the daemons.
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Starts the daemons and waits until the sink takes sound as the
    // default; false (with the daemons' output in log()) when they do not
    // within the tests' patience.
    bool start();
    // Ends the daemons (SIGTERM, as a service manager's stop), waiting for
    // them: what plays through the server loses it.
    void stop();
    // While paused the daemons take nothing and answer nothing, as a server
    // that hangs; resumed, they go on.
    void pause();
    void resume();

    // The server's PulseAudio socket, "unix:/..." (as PULSE_SERVER names it).
    const std::string& address() const { return address_; }
    std::string log() const;

private:
    pid_t spawn(const std::vector<std::string>& arguments);
    // pactl against the server; whether it succeeded.
    bool pactl(const std::vector<std::string>& arguments, std::string* output = nullptr);
    bool awaitDefaultSink();

    std::string directory_;
    std::string address_;
    std::string logPath_;
    pid_t bus_ = -1;
    std::vector<pid_t> daemons_;
    std::vector<std::string> environment_;
    ScopedEnvironment scoped_;
    // The calling thread's nice value before the server raised it.
    int niceBefore_ = 0;
};

// The null sink's monitor, recorded from construction until stop() (or the
// server's end) by Debian's parec: 16-bit stereo at the tracks' 44.1 kHz
// (the server converts from its own rate), the left channel kept, with the
// moment each part arrived, so that a test can tell when a sound was heard
// (to about the recorder's 10 ms fragments).
class MonitorRecording {
public:
    using Clock = std::chrono::steady_clock;
    explicit MonitorRecording(const PrivateSoundServer& server);
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    void stop();
    int rate() const { return rate_; }
    // The left channel so far.
    std::vector<int16_t> samples() const;
    // About when the sample at that index was heard.
    Clock::time_point heardAt(size_t index) const;
    // The index of the sample heard at about that moment.
    size_t indexAt(Clock::time_point moment) const;
    // Waits (real time) until the recording holds that many samples; false
    // when it does not within the tests' patience.
    bool waitForSamples(size_t count) const;

private:
    void read();

    int rate_;
    pid_t pid_ = -1;
    int output_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    mutable std::condition_variable grown_;
    std::vector<int16_t> samples_;
    // (samples held after a read, the moment of that read)
    std::vector<std::pair<size_t, Clock::time_point>> arrivals_;
};

// What a recording shows of a sine or of a known signal.
namespace heard {

// The peak level of the samples in dBFS (full scale 32768); -inf for silence.
double peakLevel(const std::vector<int16_t>& samples, size_t from, size_t count);
// Frequency in Hz from the rising zero crossings.
double frequency(const std::vector<int16_t>& samples, size_t from, size_t count, int rate);
// The level and the frequency of a steady sine, as most of its 50 ms parts
// tell them (their medians): a sound server that drops or repeats a
// fragment now and then, as one on a busy machine without real-time
// scheduling does, moves neither.
double steadyLevel(const std::vector<int16_t>& samples, size_t from, size_t count, int rate);
double steadyFrequency(const std::vector<int16_t>& samples, size_t from, size_t count, int rate);
// The stretches of at least `minimum` samples each below the threshold
// (absolute value), as (first, length).
std::vector<std::pair<size_t, size_t>> silences(const std::vector<int16_t>& samples, size_t minimum,
                                                int threshold = 64);
// Where in the source the recorded stretch [at, at + length) matches best,
// searched around `near` within `reach` samples either side; as a source
// index (the recording's samples compared at unity gain after scaling).
long alignment(const std::vector<int16_t>& recorded, size_t at, size_t length, const std::vector<int16_t>& source,
               long near, long reach);

}  // namespace heard

}  // namespace hv
