#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Platform/Audio/AudioSink.h"

namespace hv {

// Takes the frames at the pace they would be heard, for machines without
// sound. Like a sound card it holds a quarter second: writes return at once
// while there is room, and one that fills it waits until it has played down
// to its low mark, so a writer of short buffers wakes once per fill, not
// once per write.
class NullSink final : public AudioSink {
public:
    bool open(const SinkFormat& format) override;
    size_t write(const int16_t* samples, size_t frames) override;
    void drain() override;
    size_t cancel() override;
    void interrupt() override;

private:
    using Clock = std::chrono::steady_clock;
    // Waits until the time or an interruption.
    void waitUntil(Clock::time_point until);

    SinkFormat format_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool interrupted_ = false;
    // When what was written has been heard.
    Clock::time_point heardUntil_;
};

}  // namespace hv
