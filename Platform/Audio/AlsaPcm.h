#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Foundation/UniqueFd.h"

typedef struct _snd_pcm snd_pcm_t;

namespace hv {

// Owns one ALSA playback handle; the ALSA calls and their error codes stay
// here. The handle is non-blocking: every wait is a poll that wake() ends
// from any thread, so no write or drain holds its thread past a wake-up.
// A device that keeps failing is given up, never spun on: a write that
// makes no progress is tried again after an underrun's recovery at most
// kAttempts times, backing off (50, 100, 200 ms: given up within 0.35 s),
// and one that takes nothing for kStallLimit is given up too; failed() then
// says so, and the owner closes it. The queue's thread only, wake() aside.
class AlsaPcm {
public:
    static constexpr int kAttempts = 4;
    static constexpr auto kStallLimit = std::chrono::seconds(2);

    AlsaPcm();
    ~AlsaPcm();
    AlsaPcm(const AlsaPcm&) = delete;
    AlsaPcm& operator=(const AlsaPcm&) = delete;

    // Opens the device for interleaved signed 16-bit frames, holding a
    // quarter second; false (the reason in failure()) when it cannot.
    bool open(const std::string& device, int sampleRate, int channels);
    bool isOpen() const { return pcm_ != nullptr; }
    // Writes the frames as the device takes them, waiting for room; the
    // frames taken: all, or fewer when woken or when the device failed.
    size_t write(const int16_t* samples, size_t frames, int channels);
    bool failed() const { return failed_; }
    const std::string& failure() const { return failure_; }
    // Waits until what was written has been heard, or a wake-up.
    void drain();
    // Drops what the device holds at once; the frames of it not heard yet.
    size_t drop();
    // Any thread: the wait of a write or drain under way, or of the next
    // one, ends at once.
    void wake();
    void close();

private:
    enum class Wait { Ready, Woken, TimedOut };
    // Until the device has room (or an error to tell), a wake-up, or the
    // time.
    Wait waitForDevice(std::chrono::milliseconds limit);
    // False when woken before the time was up.
    bool pauseUnlessWoken(std::chrono::milliseconds length);
    void fail(const std::string& why);

    snd_pcm_t* pcm_ = nullptr;
    int rate_ = 0;
    UniqueFd wake_;
    std::vector<pollfd> descriptors_;
    // Frames written since the device was last prepared: it holds no more.
    size_t held_ = 0;
    bool failed_ = false;
    std::string failure_;
};

}  // namespace hv
