/*
 * Builds the wider numbers from byte pairs by shifting, so the result is the same whatever the
 * host's byte order or the position's alignment.
 */
#include "Classes/localplayer/PacketUtilities.h"

namespace hv {

void PacketUtilities::packN2(uint8_t* buffer, uint32_t position, uint32_t value) {
    // Bits above the low 16 are dropped by the casts: 0x12345 is written as 23 45. packN4 relies
    // on this for its lower half.
    buffer[position] = uint8_t(value >> 8);
    buffer[position + 1] = uint8_t(value);
}

void PacketUtilities::packN4(uint8_t* buffer, uint32_t position, uint32_t value) {
    packN2(buffer, position, value >> 16);
    packN2(buffer, position + 2, value);
}

void PacketUtilities::packN8(uint8_t* buffer, uint32_t position, uint64_t value) {
    packN4(buffer, position, uint32_t(value >> 32));
    packN4(buffer, position + 4, uint32_t(value));
}

uint32_t PacketUtilities::unpackN2(const uint8_t* buffer, uint32_t position) {
    return uint32_t(buffer[position]) << 8 | buffer[position + 1];
}

uint32_t PacketUtilities::unpackN4(const uint8_t* buffer, uint32_t position) {
    return unpackN2(buffer, position) << 16 | unpackN2(buffer, position + 2);
}

}  // namespace hv
