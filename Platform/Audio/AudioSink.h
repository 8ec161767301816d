#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hv {

// The PCM every sink takes: interleaved signed 16-bit samples, host order.
struct SinkFormat {
    int sampleRate = 44100;
    int channels = 2;
};

// Where an output queue's sound goes: a device, as an MPD output is. The
// queue's thread opens it, plays frames into it (a write returns once the
// sink has taken them, at the pace they are heard, a device holding a
// little ahead), drains it at a stream's end and cancels what it holds at
// a pause, a stop or a change of level; interrupt() may come from any
// thread and makes a waiting write or drain (that one, or the next) return
// at once. A sink that fails takes nothing more: failed() tells so, and the
// queue lets it go.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual bool open(const SinkFormat& format) = 0;
    // The frames taken: all of them, or fewer when interrupted or failed.
    virtual size_t write(const int16_t* samples, size_t frames) = 0;
    virtual bool failed() const { return false; }
    // Why it failed, for the log.
    virtual std::string failure() const { return {}; }
    // What was written is heard to the end.
    virtual void drain() {}
    // Drops at once what was written and is not heard yet: the last frames
    // written, as many as it returns.
    virtual size_t cancel() { return 0; }
    virtual void interrupt() {}
};

}  // namespace hv
