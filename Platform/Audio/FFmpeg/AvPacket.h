#pragma once

#include <cstdint>
#include <span>

struct AVPacket;

namespace hv {

// Owns one FFmpeg packet and a copy of its bytes, followed by the
// AV_INPUT_BUFFER_PADDING_SIZE zeroes a decoder may read past the end. One
// thread at a time.
class AvPacket {
public:
    AvPacket();
    ~AvPacket();
    AvPacket(const AvPacket&) = delete;
    AvPacket& operator=(const AvPacket&) = delete;

    AVPacket* get() const { return packet_; }
    // The packet holding a copy of the bytes (none for no bytes: the end of
    // the stream, to a decoder); nullptr when no memory was left for it.
    AVPacket* assign(std::span<const uint8_t> bytes);

private:
    AVPacket* packet_;
};

}  // namespace hv
