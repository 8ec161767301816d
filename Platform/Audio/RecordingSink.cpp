#include "Platform/Audio/RecordingSink.h"

#include <chrono>

#include "Platform/Audio/AudioOutputQueue.h"

namespace hv {

RecordingSink::Tape& RecordingSink::tape() {
    static Tape shared;
    return shared;
}

std::vector<int16_t> RecordingSink::Tape::samples() const {
    std::lock_guard lock(mutex_);
    return samples_;
}

SinkFormat RecordingSink::Tape::format() const {
    std::lock_guard lock(mutex_);
    return format_;
}

size_t RecordingSink::Tape::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

uint64_t RecordingSink::Tape::firstWriteHostTime() const {
    std::lock_guard lock(mutex_);
    return firstWriteHostTime_;
}

void RecordingSink::Tape::hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void RecordingSink::Tape::release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    passes_ = 0;
    released_.notify_all();
}

void RecordingSink::Tape::pass(size_t writes) {
    std::lock_guard lock(mutex_);
    passes_ += writes;
    released_.notify_all();
}

size_t RecordingSink::Tape::heldWrites() const {
    std::lock_guard lock(mutex_);
    return heldWrites_;
}

void RecordingSink::Tape::clear() {
    std::lock_guard lock(mutex_);
    samples_.clear();
    writes_ = 0;
    firstWriteHostTime_ = 0;
    held_ = false;
    passes_ = 0;
    released_.notify_all();
}

bool RecordingSink::open(const SinkFormat& format) {
    format_ = format;
    interrupted_ = false;
    Tape& shared = tape();
    std::lock_guard lock(shared.mutex_);
    shared.format_ = format;
    return format.sampleRate > 0;
}

bool RecordingSink::write(const int16_t* samples, size_t frames) {
    Tape& shared = tape();
    std::unique_lock lock(shared.mutex_);
    ++shared.heldWrites_;
    shared.released_.wait(lock, [&] { return !shared.held_ || shared.passes_ > 0 || interrupted_; });
    --shared.heldWrites_;
    if (shared.held_ && shared.passes_ > 0 && !interrupted_) --shared.passes_;
    if (interrupted_) return true;
    shared.samples_.insert(shared.samples_.end(), samples, samples + frames * size_t(format_.channels));
    if (shared.writes_++ == 0) shared.firstWriteHostTime_ = AudioOutputQueue::hostTime();
    auto heard = std::chrono::steady_clock::now() + std::chrono::duration<double>(double(frames) / format_.sampleRate);
    shared.released_.wait_until(lock, heard, [&] { return interrupted_.load(); });
    return true;
}

void RecordingSink::interrupt() {
    Tape& shared = tape();
    std::lock_guard lock(shared.mutex_);
    interrupted_ = true;
    shared.released_.notify_all();
}

}  // namespace hv
