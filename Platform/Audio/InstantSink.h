#pragma once

#include "Platform/Audio/AudioSink.h"

namespace hv {

// Takes every frame at once and keeps nothing: playback as fast as the
// queue runs, for tests that need no sound and no record.
class InstantSink final : public AudioSink {
public:
    bool open(const SinkFormat& format) override { return format.sampleRate > 0; }
    size_t write(const int16_t*, size_t frames) override { return frames; }
};

}  // namespace hv
