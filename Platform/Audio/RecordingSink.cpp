/*
 * Appends what sinks write to one static Tape, through which a test steers them. The tape's mutex
 * guards its state, and its one condition variable wakes both held writes and writes waiting out
 * their duration, so each wait checks its own condition. A write passes the hold, takes its
 * frames, then waits as long as they last. Interruption and failure belong to the sink, while a
 * lost device belongs to the tape and outlives the sink.
 */
#include "Platform/Audio/RecordingSink.h"

#include <algorithm>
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

// Unused passes are dropped too, so a later hold() starts with none.
void RecordingSink::Tape::release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    deaf_ = false;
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

void RecordingSink::Tape::setLatency(size_t frames) {
    std::lock_guard lock(mutex_);
    latency_ = frames;
}

void RecordingSink::Tape::failAfter(size_t frames) {
    std::lock_guard lock(mutex_);
    failIn_ = frames;
}

void RecordingSink::Tape::comeBack() {
    std::lock_guard lock(mutex_);
    gone_ = false;
}

// With deaf_ set, interrupt() still marks the sink but no longer ends the hold; the write then
// takes nothing once it is released.
void RecordingSink::Tape::hang() {
    std::lock_guard lock(mutex_);
    held_ = true;
    deaf_ = true;
}

size_t RecordingSink::Tape::cancels() const {
    std::lock_guard lock(mutex_);
    return cancels_;
}

void RecordingSink::Tape::clear() {
    std::lock_guard lock(mutex_);
    samples_.clear();
    writes_ = 0;
    firstWriteHostTime_ = 0;
    held_ = false;
    deaf_ = false;
    passes_ = 0;
    latency_ = 0;
    // Must go to 0 together with the samples: cancel() would otherwise subtract from an empty
    // tape's size and wrap around. heldWrites_ is left alone, as the waiting writes count
    // themselves out.
    unheard_ = 0;
    failIn_ = SIZE_MAX;
    gone_ = false;
    cancels_ = 0;
    released_.notify_all();
}

bool RecordingSink::open(const SinkFormat& format) {
    format_ = format;
    interrupted_ = false;
    failed_ = false;
    Tape& shared = tape();
    std::lock_guard lock(shared.mutex_);
    shared.format_ = format;
    // Frames of an earlier sink stay on the tape, out of reach of this one's cancel().
    shared.unheard_ = 0;
    return format.sampleRate > 0 && !shared.gone_;
}

size_t RecordingSink::write(const int16_t* samples, size_t frames) {
    Tape& shared = tape();
    std::unique_lock lock(shared.mutex_);
    ++shared.heldWrites_;
    shared.released_.wait(lock, [&] { return !shared.held_ || shared.passes_ > 0 || (interrupted_ && !shared.deaf_); });
    --shared.heldWrites_;
    // The exchange spends the interruption, so the write after this one runs normally. Returning
    // here uses up no pass.
    if (interrupted_.exchange(false) || failed_) return 0;
    if (shared.held_ && shared.passes_ > 0) --shared.passes_;
    // After failAfter(100), a write of 60 leaves 40; the next write of 60 takes 40 and the sink
    // fails.
    size_t taken = std::min(frames, shared.failIn_);
    if (shared.failIn_ != SIZE_MAX) shared.failIn_ -= taken;
    if (shared.failIn_ == 0) {
        shared.failIn_ = SIZE_MAX;
        shared.gone_ = true;
        failed_ = true;
    }
    shared.samples_.insert(shared.samples_.end(), samples, samples + taken * size_t(format_.channels));
    // With a latency of 1000, two writes of 600 leave 1000 unheard; with a latency of 0 cancel()
    // takes nothing off.
    shared.unheard_ = std::min(shared.latency_, shared.unheard_ + taken);
    if (shared.writes_++ == 0) shared.firstWriteHostTime_ = AudioOutputQueue::hostTime();
    auto heard = std::chrono::steady_clock::now() + std::chrono::duration<double>(double(taken) / format_.sampleRate);
    // The samples are already on the tape, so an interruption here shortens the wait but not the
    // count returned.
    shared.released_.wait_until(lock, heard, [&] { return interrupted_.load(); });
    interrupted_ = false;
    return taken;
}

void RecordingSink::drain() {
    Tape& shared = tape();
    std::lock_guard lock(shared.mutex_);
    shared.unheard_ = 0;
}

size_t RecordingSink::cancel() {
    Tape& shared = tape();
    std::lock_guard lock(shared.mutex_);
    size_t dropped = shared.unheard_;
    shared.samples_.resize(shared.samples_.size() - dropped * size_t(format_.channels));
    shared.unheard_ = 0;
    ++shared.cancels_;
    return dropped;
}

void RecordingSink::interrupt() {
    Tape& shared = tape();
    std::lock_guard lock(shared.mutex_);
    interrupted_ = true;
    shared.released_.notify_all();
}

}  // namespace hv
