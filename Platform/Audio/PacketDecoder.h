#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Platform/Audio/AudioFormat.h"
#include "Platform/Audio/AudioSink.h"

namespace hv {

// Turns one packet of a queue's format into the PCM the sinks take. The
// queue's thread only.
class PacketDecoder {
public:
    virtual ~PacketDecoder() = default;
    // Appends the packet's frames to out and says their format; false when
    // the packet cannot be decoded (it is then skipped).
    virtual bool decode(std::span<const uint8_t> packet, std::vector<int16_t>& out, SinkFormat& format) = 0;
    // The codec configuration of a compressed format (an MP4 stream's
    // decoder configuration); false when it is not usable.
    virtual bool setMagicCookie(std::span<const uint8_t> /*cookie*/) { return true; }
    // Forgets what it held of earlier packets (a reset or a flush).
    virtual void reset() {}
};

}  // namespace hv
