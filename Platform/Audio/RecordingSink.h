#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/Audio/AudioSink.h"

namespace hv {

// Records every frame on one process-wide tape at the pace it would be
// heard (a write returns after the frames' real duration), or not at all
// while a test holds the tape (a write then waits until the test releases
// it, or lets it pass). interrupt() ends the wait under way, or the next
// one: a held write then takes nothing. For tests, which read what was
// heard without a sound card; the tape can also stand for a device that
// holds frames not yet heard (a cancel takes them off again), one that
// fails, and one that hangs.
class RecordingSink final : public AudioSink {
public:
    class Tape {
    public:
        // What was written and not cancelled, held frames included.
        std::vector<int16_t> samples() const;
        SinkFormat format() const;
        size_t writes() const;
        // When the first frames were heard, in AudioOutputQueue::hostTime();
        // 0 before.
        uint64_t firstWriteHostTime() const;
        void hold();
        void release();
        // Lets this many more writes through the held tape, one after the
        // other, each at its pace.
        void pass(size_t writes);
        // Writes waiting on the held tape.
        size_t heldWrites() const;
        // The last this many frames written are held as a device holds them
        // before they are heard: a cancel drops them, a drain plays them.
        void setLatency(size_t frames);
        // The sink fails once it has taken this many more frames, and the
        // device is gone: a sink opened meanwhile fails to open, until it
        // comes back.
        void failAfter(size_t frames);
        void comeBack();
        // A held tape stays held through interruptions, as a device that
        // hangs, until released.
        void hang();
        // Cancels the sinks have made so far.
        size_t cancels() const;
        void clear();

    private:
        friend class RecordingSink;
        mutable std::mutex mutex_;
        std::condition_variable released_;
        std::vector<int16_t> samples_;
        SinkFormat format_;
        size_t writes_ = 0;
        size_t heldWrites_ = 0;
        size_t passes_ = 0;
        uint64_t firstWriteHostTime_ = 0;
        bool held_ = false;
        bool deaf_ = false;
        size_t latency_ = 0;
        // Frames at the tape's end not heard yet.
        size_t unheard_ = 0;
        // Frames still taken before the sink fails; none set: SIZE_MAX.
        size_t failIn_ = SIZE_MAX;
        bool gone_ = false;
        size_t cancels_ = 0;
    };
    static Tape& tape();

    bool open(const SinkFormat& format) override;
    size_t write(const int16_t* samples, size_t frames) override;
    bool failed() const override { return failed_; }
    std::string failure() const override { return "the recording device is gone"; }
    void drain() override;
    size_t cancel() override;
    void interrupt() override;

private:
    SinkFormat format_;
    bool failed_ = false;
    std::atomic<bool> interrupted_{false};
};

}  // namespace hv
