#pragma once

#include <condition_variable>
#include <mutex>

#include "Platform/Audio/AudioSink.h"

namespace hv {

// Takes the frames at the pace they would be heard, for machines without
// sound: a write returns after the frames' real duration.
class NullSink final : public AudioSink {
public:
    bool open(const SinkFormat& format) override;
    bool write(const int16_t* samples, size_t frames) override;
    void interrupt() override;

private:
    SinkFormat format_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool interrupted_ = false;
};

}  // namespace hv
