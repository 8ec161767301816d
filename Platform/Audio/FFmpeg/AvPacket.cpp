#include "Platform/Audio/FFmpeg/AvPacket.h"

extern "C" {
#include <libavcodec/packet.h>
}

#include <cstring>

namespace hv {

AvPacket::AvPacket() : packet_(av_packet_alloc()) {}

AvPacket::~AvPacket() { av_packet_free(&packet_); }

// A reference-counted buffer of the packet's own: a decoder takes it as it
// is instead of copying the bytes once more.
AVPacket* AvPacket::assign(std::span<const uint8_t> bytes) {
    av_packet_unref(packet_);
    if (bytes.empty()) return packet_;
    if (av_new_packet(packet_, int(bytes.size())) < 0) return nullptr;
    std::memcpy(packet_->data, bytes.data(), bytes.size());
    return packet_;
}

}  // namespace hv
