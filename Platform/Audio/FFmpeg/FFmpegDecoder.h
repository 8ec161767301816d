#pragma once

#include <memory>
#include <vector>

#include "Platform/Audio/FFmpeg/AvCodecContext.h"
#include "Platform/Audio/FFmpeg/AvFrame.h"
#include "Platform/Audio/FFmpeg/AvPacket.h"
#include "Platform/Audio/PacketDecoder.h"
#include "Platform/Audio/FFmpeg/SwrResampler.h"

namespace hv {

// Decodes the compressed packets the platform decoded itself (MP3, AAC
// with HE-AAC and HE-AAC v2, Apple Lossless) with libavcodec.
class FFmpegDecoder final : public PacketDecoder {
public:
    // Nullptr for a format no decoder is built for.
    static std::unique_ptr<FFmpegDecoder> create(const AudioStreamBasicDescription& format);

    bool setMagicCookie(std::span<const uint8_t> cookie) override;
    bool decode(std::span<const uint8_t> packet, std::vector<int16_t>& out, SinkFormat& format) override;
    void reset() override { codec_.flush(); }

private:
    FFmpegDecoder(const AudioStreamBasicDescription& format, int codecId);

    AudioStreamBasicDescription format_;
    AvCodecContext codec_;
    AvPacket packet_;
    AvFrame frame_;
    SwrResampler resampler_;
    bool failed_ = false;
};

}  // namespace hv
