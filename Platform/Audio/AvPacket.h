#pragma once

#include <cstdint>
#include <span>

struct AVPacket;

namespace hv {

// Owns one FFmpeg packet, pointing at bytes it does not own. One thread at
// a time.
class AvPacket {
public:
    AvPacket();
    ~AvPacket();
    AvPacket(const AvPacket&) = delete;
    AvPacket& operator=(const AvPacket&) = delete;

    AVPacket* get() const { return packet_; }
    // Points the packet at the bytes, valid while they are.
    AVPacket* wrap(std::span<const uint8_t> bytes);

private:
    AVPacket* packet_;
};

}  // namespace hv
