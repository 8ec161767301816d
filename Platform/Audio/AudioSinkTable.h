#pragma once

#include <memory>

#include "Platform/Audio/AudioSink.h"

namespace hv {

// The one place that turns HOVRA_AUDIO_OUT into a sink: "alsa" or
// "alsa:DEVICE", "null" (real-time pace, no sound), "wav:PATH", and for
// tests "instant" and "record" (RecordingSink). Unset, ALSA's default device
// when it opens, else the null sink with one log line. Any thread.
class AudioSinkTable {
public:
    // An open sink for the format, or nullptr when the chosen one fails.
    static std::unique_ptr<AudioSink> openSink(const SinkFormat& format);
};

}  // namespace hv
