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
// it, or lets it pass). interrupt() ends any wait, and the sink then takes
// nothing more until it is opened again, so an interruption just before a
// write cannot be missed. For tests, which read what was heard without a
// sound card.
class RecordingSink final : public AudioSink {
public:
    class Tape {
    public:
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
    };
    static Tape& tape();

    bool open(const SinkFormat& format) override;
    bool write(const int16_t* samples, size_t frames) override;
    void interrupt() override;

private:
    SinkFormat format_;
    std::atomic<bool> interrupted_{false};
};

}  // namespace hv
