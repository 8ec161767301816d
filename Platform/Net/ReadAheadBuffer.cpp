/*
 * Keeps one block that is filled from its start and drained from the front, so the bytes left over
 * never have to be shifted.
 */
#include "Platform/Net/ReadAheadBuffer.h"

#include <algorithm>
#include <cstring>

namespace hv {

std::span<uint8_t> ReadAheadBuffer::room() {
    if (!bytes_) bytes_ = std::make_unique<uint8_t[]>(capacity_);
    start_ = end_ = 0;
    return {bytes_.get(), capacity_};
}

size_t ReadAheadBuffer::take(uint8_t* buffer, size_t maxLength) {
    size_t count = std::min(maxLength, size());
    std::memcpy(buffer, bytes_.get() + start_, count);
    start_ += count;
    return count;
}

}  // namespace hv
