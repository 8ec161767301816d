/*
 * Opens the device with the sink's format and keeps that format, because write needs its channel
 * count.
 */
#include "Platform/Audio/AlsaSink.h"

namespace hv {

bool AlsaSink::open(const SinkFormat& format) {
    format_ = format;
    return pcm_.open(device_, format.sampleRate, format.channels);
}

size_t AlsaSink::write(const int16_t* samples, size_t frames) { return pcm_.write(samples, frames, format_.channels); }

}  // namespace hv
