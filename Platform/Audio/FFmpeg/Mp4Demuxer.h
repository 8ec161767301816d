#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Platform/Audio/FFmpeg/AvFormatContext.h"
#include "Platform/Audio/FFmpeg/AvIoContext.h"
#include "Platform/Audio/FFmpeg/AvPacket.h"
#include "Platform/Audio/Mp4Reader.h"

namespace hv {

// The MP4 reader on libavformat, which pulls: it is only let read what has
// arrived, which Mp4Reader's promises follow from.
class Mp4Demuxer final : public Mp4Reader {
public:
    Mp4Demuxer();
    Mp4Demuxer(const Mp4Demuxer&) = delete;
    Mp4Demuxer& operator=(const Mp4Demuxer&) = delete;

    bool push(std::span<const uint8_t> bytes) override;
    bool isOpen() const override { return format_.isOpen(); }
    bool hasFailed() const override { return failed_; }
    AudioTrack audioTrack() const override { return format_.audioTrack(); }
    uint32_t largestPacket() const override { return largestPacket_; }
    std::span<const uint8_t> nextPacket() override;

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
