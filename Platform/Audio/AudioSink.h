#pragma once

#include <cstddef>
#include <cstdint>

namespace hv {

// The PCM every sink takes: interleaved signed 16-bit samples, host order.
struct SinkFormat {
    int sampleRate = 44100;
    int channels = 2;
};

// Where an output queue's sound goes. The queue's thread opens it, writes to
// it at the sink's own pace (a write returns when the sink has taken the
// frames) and closes it; interrupt() may come from any thread and makes a
// waiting write return at once.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual bool open(const SinkFormat& format) = 0;
    // False when the sink failed and takes nothing more.
    virtual bool write(const int16_t* samples, size_t frames) = 0;
    // What was written is heard to the end.
    virtual void drain() {}
    virtual void interrupt() {}
};

}  // namespace hv
