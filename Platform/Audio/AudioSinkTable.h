#pragma once

#include <memory>

#include "Platform/Audio/AudioSink.h"

namespace hv {

// The one place that turns HOVRA_AUDIO_OUT into a sink: "alsa" or
// "alsa:DEVICE", "null" (real-time pace, no sound), "wav:PATH", and for
// tests "instant" and "record" (RecordingSink). Unset, ALSA's default
// device. Any thread.
class AudioSinkTable {
public:
    // An open sink for the format: the chosen one, or where that cannot be
    // opened (or is unknown) the null sink in its place, with one log line
    // saying why (the unset setting's line once for the run), so that a
    // stream always takes the time it takes to hear. standIn tells which.
    static std::unique_ptr<AudioSink> openSink(const SinkFormat& format, bool* standIn = nullptr);
    // The null sink, open for the format, standing in for a device.
    static std::unique_ptr<AudioSink> standIn(const SinkFormat& format);
};

}  // namespace hv
