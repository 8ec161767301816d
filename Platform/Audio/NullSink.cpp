#include "Platform/Audio/NullSink.h"

#include <chrono>

namespace hv {

bool NullSink::open(const SinkFormat& format) {
    format_ = format;
    return format.sampleRate > 0;
}

bool NullSink::write(const int16_t*, size_t frames) {
    auto duration = std::chrono::duration<double>(double(frames) / format_.sampleRate);
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, duration, [this] { return interrupted_; });
    interrupted_ = false;
    return true;
}

void NullSink::interrupt() {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
    wake_.notify_all();
}

}  // namespace hv
