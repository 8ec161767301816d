#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Platform/Audio/AvFormatContext.h"
#include "Platform/Audio/AvIoContext.h"
#include "Platform/Audio/AvPacket.h"

namespace hv {

// Cuts the audio packets out of an MP4 stream whose bytes are pushed a few
// at a time. libavformat pulls, so it is only let read what has arrived:
// the container is opened once its index (the moov box) is complete, and a
// packet is read once all its bytes are there. Nothing waits. Bytes are held
// until the index arrives (at the end of the file when moov comes last), at
// most kHeldLimit of them; after that only from the next packet on.
class Mp4Demuxer {
public:
    static constexpr size_t kHeldLimit = 64 * 1024 * 1024;
    // No packet of AAC or Apple Lossless is larger (4096 frames of eight
    // 32-bit channels take 128 KiB); an index that declares one is refused,
    // as the player makes its buffers as large as the largest packet.
    static constexpr uint32_t kLargestPacket = 256 * 1024;

    Mp4Demuxer();
    Mp4Demuxer(const Mp4Demuxer&) = delete;
    Mp4Demuxer& operator=(const Mp4Demuxer&) = delete;

    // False when the stream cannot be parsed: not MP4, no audio track, a
    // packet larger than kLargestPacket, more than kHeldLimit bytes before
    // the index, or a packet that cannot be read; from then on it takes
    // nothing more.
    bool push(std::span<const uint8_t> bytes);
    bool isOpen() const { return format_.isOpen(); }
    bool hasFailed() const { return failed_; }
    // Valid once open.
    AvFormatContext::AudioTrack audioTrack() const { return format_.audioTrack(); }
    uint32_t largestPacket() const { return largestPacket_; }
    // The next packet whose bytes have all arrived; empty otherwise. Valid
    // until the next call.
    std::span<const uint8_t> nextPacket();

private:
    enum class Index { Pending, Complete, Malformed };
    // False when the stream is found unusable before its index is open.
    bool awaitIndex();
    Index scanTopLevelBoxes();
    bool openContainer();
    size_t readAt(int64_t position, std::span<uint8_t> into) const;
    int64_t end() const { return base_ + int64_t(bytes_.size()); }
    void releaseBefore(int64_t position);

    std::vector<uint8_t> bytes_;
    int64_t base_ = 0;           // file position of bytes_[0]
    int64_t nextBox_ = 0;        // file position of the next top-level box
    AvIoContext io_;             // before format_, which reads through it
    AvFormatContext format_;
    AvPacket packet_;
    size_t nextPacket_ = 0;
    uint32_t largestPacket_ = 0;
    bool failed_ = false;
};

}  // namespace hv
