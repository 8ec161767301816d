/*
 * Lends borrowed bytes to FFmpeg through one reused packet.
 */
#include "Platform/Audio/AvPacket.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace hv {

AvPacket::AvPacket() : packet_(av_packet_alloc()) {}

AvPacket::~AvPacket() { av_packet_free(&packet_); }

AVPacket* AvPacket::wrap(std::span<const uint8_t> bytes) {
    // Resets the packet and drops any buffer it still references from earlier use.
    av_packet_unref(packet_);
    packet_->data = const_cast<uint8_t*>(bytes.data());
    packet_->size = int(bytes.size());
    return packet_;
}

}  // namespace hv
