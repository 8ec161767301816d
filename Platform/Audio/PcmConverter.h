#pragma once

#include "Platform/Audio/PacketDecoder.h"

namespace hv {

// Signed linear PCM of 8, 16, 24 or 32 bits, either byte order, to 16-bit
// host-order samples (the top 16 bits of wider ones, 8-bit ones scaled up). A frame cut at the packet's end
// is dropped: the queue hands whole frames.
class PcmConverter final : public PacketDecoder {
public:
    explicit PcmConverter(const AudioStreamBasicDescription& format) : format_(format) {}
    static bool supports(const AudioStreamBasicDescription& format);

    bool decode(std::span<const uint8_t> packet, std::vector<int16_t>& out, SinkFormat& format) override;

private:
    AudioStreamBasicDescription format_;
};

}  // namespace hv
