#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Platform/Audio/Mp4Reader.h"

struct AVFormatContext;
struct AVPacket;
struct AVStream;

namespace hv {

class AvIoContext;

// Owns one libavformat demuxer context reading an MP4 container through an
// AvIoContext; the libavformat calls and their error codes stay here. Only
// the first audio track is read. One thread at a time.
class AvFormatContext {
public:
    // Where one packet of the track lies in the file.
    struct PacketPlace {
        int64_t position = 0;
        uint32_t size = 0;
    };

    AvFormatContext() = default;
    ~AvFormatContext();
    AvFormatContext(const AvFormatContext&) = delete;
    AvFormatContext& operator=(const AvFormatContext&) = delete;

    // Reads the container's header and index; false when it holds no audio
    // track or cannot be read. Edit lists are ignored, so every stored packet
    // is read, in the order the index lists them.
    bool open(AvIoContext& io);
    bool isOpen() const { return track_ != nullptr; }
    // In the player's terms: a codec other than AAC or Apple Lossless has
    // no format ID.
    Mp4Reader::AudioTrack audioTrack() const;
    size_t packetCount() const;
    PacketPlace packetPlace(size_t index) const;
    // The track's next packet into packet; empty at the end or on an error.
    std::span<const uint8_t> readPacket(AVPacket* packet);

    // The length in seconds of an audio file of any container libavformat
    // knows, as estimated from its header (or its bit rate); nothing when
    // it cannot be read or holds no audio.
    static std::optional<double> estimatedDurationOfFile(const std::string& path);

private:
    AVFormatContext* context_ = nullptr;
    AVStream* track_ = nullptr;
};

}  // namespace hv
