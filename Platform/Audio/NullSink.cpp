/*
 * Keeps time instead of playing. open() stores the rate and starts the clock, each write moves
 * heardUntil_ on by its duration, and drain() and cancel() measure from that point. open() must
 * come first, since write() divides by the rate.
 */
#include "Platform/Audio/NullSink.h"

#include <algorithm>

namespace hv {

namespace {

constexpr auto kNullSinkHolds = std::chrono::milliseconds(250);
constexpr auto kNullSinkLowMark = std::chrono::milliseconds(50);

}  // namespace

bool NullSink::open(const SinkFormat& format) {
    format_ = format;
    heardUntil_ = Clock::now();
    return format.sampleRate > 0;
}

size_t NullSink::write(const int16_t*, size_t frames) {
    Clock::time_point now = Clock::now();
    // A sink that ran dry starts again from now.
    heardUntil_ = std::max(heardUntil_, now) +
                  std::chrono::duration_cast<Clock::duration>(
                      std::chrono::duration<double>(double(frames) / format_.sampleRate));
    // Writes of 100 ms: the third brings 300 ms, over 250, and waits some 250 ms until 50 are
    // left.
    if (heardUntil_ - now > kNullSinkHolds) waitUntil(heardUntil_ - kNullSinkLowMark);
    return frames;
}

void NullSink::drain() { waitUntil(heardUntil_); }

size_t NullSink::cancel() {
    Clock::time_point now = Clock::now();
    double held = std::chrono::duration<double>(std::max(heardUntil_, now) - now).count();
    heardUntil_ = now;
    return size_t(held * format_.sampleRate);
}

void NullSink::waitUntil(Clock::time_point until) {
    std::unique_lock lock(mutex_);
    wake_.wait_until(lock, until, [this] { return interrupted_; });
    // Cleared after the wait, so an interrupt() that came before it ends just this one.
    interrupted_ = false;
}

void NullSink::interrupt() {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
    wake_.notify_all();
}

}  // namespace hv
