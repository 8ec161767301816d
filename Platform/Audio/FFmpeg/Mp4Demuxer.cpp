/*
 * Lets libavformat, which pulls, work on bytes that are pushed. push appends to bytes_ and, until
 * the container is open, looks for a whole moov box; then libavformat is opened and reads back
 * through readAt. nextPacket asks it for a packet once all the packet's bytes have arrived, then
 * drops bytes no longer needed. base_ turns file positions into offsets in bytes_ and moves with
 * each drop.
 */
#include "Platform/Audio/FFmpeg/Mp4Demuxer.h"

#include <algorithm>
#include <cstring>

#include "Platform/Audio/AudioFormat.h"

namespace hv {

namespace {

// Held bytes before the next packet are dropped in pieces at least this big,
// so the front of the buffer is not moved for every packet.
constexpr size_t kReleaseStep = 64 * 1024;

// The bytes 00 00 01 20 give 0x120, or 288. At most 8 bytes fit the result.
uint64_t bigEndian(const uint8_t* bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

}  // namespace

Mp4Demuxer::Mp4Demuxer()
    : io_([this](int64_t position, std::span<uint8_t> into) { return readAt(position, into); }) {}

bool Mp4Demuxer::push(std::span<const uint8_t> bytes) {
    if (failed_) return false;
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    if (!isOpen()) failed_ = !awaitIndex();
    return !failed_;
}

bool Mp4Demuxer::awaitIndex() {
    switch (scanTopLevelBoxes()) {
    case Index::Malformed:
        return false;
    case Index::Complete:
        return openContainer();
    case Index::Pending:
        // Nothing is released before the index is open, so this limit bounds the buffer while moov
        // has not come.
        return bytes_.size() <= kHeldLimit;
    }
    return false;
}

// Walks the top-level boxes (a 32-bit size and a type; size 1: a 64-bit
// size follows; size 0: to the end of the file) until the moov box is whole.
Mp4Demuxer::Index Mp4Demuxer::scanTopLevelBoxes() {
    // nextBox_ may lie past end() when a skipped box has not fully arrived; the difference is then
    // negative and the scan resumes on a later push.
    while (end() - nextBox_ >= 8) {
        const uint8_t* header = bytes_.data() + (nextBox_ - base_);
        uint64_t size = bigEndian(header, 4);
        uint32_t type = uint32_t(bigEndian(header + 4, 4));
        size_t headerSize = 8;
        if (size == 1) {
            if (end() - nextBox_ < 16) return Index::Pending;
            size = bigEndian(header + 8, 8);
            headerSize = 16;
        }
        if (size == 0) return type == fourCharCode("moov") ? Index::Complete : Index::Malformed;
        // A size smaller than its own header is invalid, and the upper bound keeps nextBox_ + size
        // from overflowing.
        if (size < headerSize || size > uint64_t(INT64_MAX - nextBox_)) return Index::Malformed;
        if (type == fourCharCode("moov")) return nextBox_ + int64_t(size) <= end() ? Index::Complete : Index::Pending;
        // Only the header is needed to skip a box: a 32-byte box at 0 and a 1000-byte one after it
        // put nextBox_ at 1032, whatever has arrived of the second.
        nextBox_ += int64_t(size);
    }
    return Index::Pending;
}

bool Mp4Demuxer::openContainer() {
    if (!io_.isValid() || !format_.open(io_)) return false;
    // A largest size of 0 means that the index lists no packet with data, which counts as a
    // failure.
    for (size_t i = 0; i < format_.packetCount(); ++i)
        largestPacket_ = std::max(largestPacket_, format_.packetPlace(i).size);
    return largestPacket_ > 0 && largestPacket_ <= kLargestPacket;
}

size_t Mp4Demuxer::readAt(int64_t position, std::span<uint8_t> into) const {
    if (position < base_ || position >= end()) return 0;
    size_t count = std::min(into.size(), size_t(end() - position));
    std::memcpy(into.data(), bytes_.data() + (position - base_), count);
    return count;
}

std::span<const uint8_t> Mp4Demuxer::nextPacket() {
    if (!isOpen() || nextPacket_ >= format_.packetCount()) return {};
    AvFormatContext::PacketPlace place = format_.packetPlace(nextPacket_);
    // Empty without failed_ means that more bytes are needed. Checked before reading, as
    // libavformat would take the missing bytes for the end of the file.
    if (place.position + int64_t(place.size) > end()) return {};
    std::span<const uint8_t> packet = format_.readPacket(packet_.get());
    failed_ = packet.empty();  // all its bytes were there
    if (failed_) return {};
    ++nextPacket_;
    if (nextPacket_ < format_.packetCount()) releaseBefore(format_.packetPlace(nextPacket_).position);
    return packet;
}

void Mp4Demuxer::releaseBefore(int64_t position) {
    // With base_ at 0, a position of 50000 moves nothing, while 70000 passes the 65536 step,
    // erases 70000 bytes and becomes base_. A position past end() would erase more than is held.
    if (position - base_ < int64_t(kReleaseStep) || position > end()) return;
    bytes_.erase(bytes_.begin(), bytes_.begin() + (position - base_));
    base_ = position;
}

}  // namespace hv
