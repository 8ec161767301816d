#pragma once

#include <cstdint>

namespace hv {

// Big-endian numbers written into and read from frame buffers of the player
// protocol. None of them checks bounds: the caller makes room. Any thread.
class PacketUtilities {
public:
    static void packN2(uint8_t* buffer, uint32_t position, uint32_t value);
    static void packN4(uint8_t* buffer, uint32_t position, uint32_t value);
    // Upper half first.
    static void packN8(uint8_t* buffer, uint32_t position, uint64_t value);
    static uint32_t unpackN2(const uint8_t* buffer, uint32_t position);
    static uint32_t unpackN4(const uint8_t* buffer, uint32_t position);
};

}  // namespace hv
