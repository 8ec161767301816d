#include "Platform/Audio/AlsaPcm.h"

#include <alsa/asoundlib.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>


namespace hv {

namespace {

using std::chrono::milliseconds;

// A quarter second of latency: smooth on a busy machine; a pause, a stop or
// a change of level drops what it holds rather than wait for it.
constexpr unsigned kLatencyMicroseconds = 250000;
// How long one wait for room lasts before the stall is looked at again.
constexpr milliseconds kWaitSlice(100);
// A drain waits for the held audio's time, then at most this long more for
// the device to say it has played it.
constexpr milliseconds kDrainGrace(500);

milliseconds backoff(int attempt) { return milliseconds(50 << std::max(0, attempt - 2)); }

// ALSA's own messages (an unknown device, a sound server that does not
// answer) go into the failure told in the program's one line for it, not
// to stderr beside it. The thread's last one.
thread_local std::string lastAlsaMessage;

void keepAlsaMessage(const char*, int, const char*, int, const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    lastAlsaMessage = text;
    // Some end their message with a line break of their own.
    while (!lastAlsaMessage.empty() && std::isspace(static_cast<unsigned char>(lastAlsaMessage.back())))
        lastAlsaMessage.pop_back();
}

std::string failureOf(int status) {
    std::string told = std::exchange(lastAlsaMessage, {});
    return told.empty() ? snd_strerror(status) : told;
}

void takeWakeUps(int fd) {
    uint64_t count;
    while (::read(fd, &count, sizeof count) > 0) {
    }
}

}  // namespace

AlsaPcm::AlsaPcm() : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(keepAlsaMessage); });
}

AlsaPcm::~AlsaPcm() { close(); }

bool AlsaPcm::open(const std::string& device, int sampleRate, int channels) {
    close();
    failed_ = false;
    failure_.clear();
    lastAlsaMessage.clear();
    int status = snd_pcm_open(&pcm_, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (status < 0) {
        pcm_ = nullptr;
        failure_ = failureOf(status);
        return false;
    }
    status = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(channels),
                                unsigned(sampleRate), 1, kLatencyMicroseconds);
    int count = status < 0 ? 0 : snd_pcm_poll_descriptors_count(pcm_);
    if (status < 0 || count <= 0) {
        failure_ = failureOf(status < 0 ? status : count);
        close();
        return false;
    }
    descriptors_.assign(size_t(count) + 1, pollfd{});
    snd_pcm_poll_descriptors(pcm_, descriptors_.data(), unsigned(count));
    descriptors_.back() = pollfd{wake_.get(), POLLIN, 0};
    rate_ = sampleRate;
    held_ = 0;
    return true;
}

size_t AlsaPcm::write(const int16_t* samples, size_t frames, int channels) {
    size_t taken = 0;
    int attempts = 0;
    auto waitingSince = std::chrono::steady_clock::time_point::max();
    while (taken < frames && pcm_ && !failed_) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples + taken * size_t(channels), frames - taken);
        if (written > 0) {
            taken += size_t(written);
            held_ += size_t(written);
            attempts = 0;
            waitingSince = std::chrono::steady_clock::time_point::max();
            continue;
        }
        if (written == 0 || written == -EAGAIN) {
            auto now = std::chrono::steady_clock::now();
            waitingSince = std::min(waitingSince, now);
            if (now - waitingSince > kStallLimit) {
                fail("it took nothing for " + std::to_string(kStallLimit.count()) + " s");
                break;
            }
            if (waitForDevice(kWaitSlice) == Wait::Woken) break;
            continue;
        }
        // An underrun is recovered from at once; a device that fails again
        // straight after is given time, and given up in the end.
        if (++attempts > kAttempts || snd_pcm_recover(pcm_, int(written), 0) < 0) {
            fail(failureOf(int(written)));
            break;
        }
        held_ = 0;
        if (attempts > 1 && !pauseUnlessWoken(backoff(attempts))) break;
    }
    return taken;
}

AlsaPcm::Wait AlsaPcm::waitForDevice(milliseconds limit) {
    for (pollfd& descriptor : descriptors_) descriptor.revents = 0;
    int ready = poll(descriptors_.data(), nfds_t(descriptors_.size()), int(limit.count()));
    if (ready <= 0) return Wait::TimedOut;
    if (descriptors_.back().revents & POLLIN) {
        takeWakeUps(wake_.get());
        return Wait::Woken;
    }
    // A plugin's descriptors say what they say through it (the pulse
    // plugin's pipe is emptied there).
    unsigned short events = 0;
    snd_pcm_poll_descriptors_revents(pcm_, descriptors_.data(), unsigned(descriptors_.size() - 1), &events);
    return Wait::Ready;
}

// Only the wake-up is waited on: a failed device's descriptors may say it
// is ready all along.
bool AlsaPcm::pauseUnlessWoken(milliseconds length) {
    pollfd wake{wake_.get(), POLLIN, 0};
    if (poll(&wake, 1, int(std::max<long>(1, length.count()))) <= 0) return true;
    takeWakeUps(wake_.get());
    return false;
}

void AlsaPcm::drain() {
    if (!pcm_ || failed_) return;
    // Less than the device starts on was written: it plays once told to.
    if (snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED && held_ > 0) snd_pcm_start(pcm_);
    snd_pcm_sframes_t left = 0;
    if (snd_pcm_delay(pcm_, &left) < 0 || left <= 0) return;
    auto until = std::chrono::steady_clock::now() + milliseconds(left * 1000 / std::max(1, rate_)) + kDrainGrace;
    while (snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING && snd_pcm_delay(pcm_, &left) == 0 && left > 0) {
        auto now = std::chrono::steady_clock::now();
        if (now >= until) return;
        milliseconds step = std::min(milliseconds(left * 1000 / std::max(1, rate_) + 1),
                                     std::chrono::duration_cast<milliseconds>(until - now));
        // The device's own descriptors tell room, not the end of what it holds.
        if (!pauseUnlessWoken(step)) return;
    }
}

size_t AlsaPcm::drop() {
    if (!pcm_) return 0;
    snd_pcm_sframes_t unheard = 0;
    if (snd_pcm_delay(pcm_, &unheard) < 0 || unheard < 0) unheard = 0;
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
    size_t dropped = std::min(size_t(unheard), held_);
    held_ = 0;
    return dropped;
}

void AlsaPcm::wake() {
    uint64_t one = 1;
    if (::write(wake_.get(), &one, sizeof one) < 0) {
        // The counter is full: a wake-up is pending already.
    }
}

void AlsaPcm::fail(const std::string& why) {
    failed_ = true;
    failure_ = why;
}

void AlsaPcm::close() {
    if (pcm_) snd_pcm_close(pcm_);
    pcm_ = nullptr;
    descriptors_.clear();
    held_ = 0;
}

}  // namespace hv
