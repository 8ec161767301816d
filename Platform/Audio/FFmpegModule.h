#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Audio/AudioFormat.h"
#include "Platform/Audio/Mp4Reader.h"
#include "Platform/Audio/PacketDecoder.h"
#include "Platform/Audio/PacketFramer.h"

namespace hv {

// The compressed formats' module (hovra-ffmpeg.so, loaded through
// LoadableModule on the first MP3, AAC or MP4 stream, or the first length
// estimated): FFmpeg's decoders, parsers and MP4 demuxer, and the seventy
// libraries they bring, stay out of every process that plays no such
// stream. It links none of our libraries; its log lines come back through
// the settings. What it makes is used on one thread at a time; making is
// any thread's.
class FFmpegModule {
public:
    struct Settings {
        void (*log)(const char* line) = nullptr;
    };

    virtual ~FFmpegModule() = default;
    // Nullptr for a format it has no decoder for (MP3, AAC with HE-AAC and
    // HE-AAC v2, and Apple Lossless it has).
    virtual std::unique_ptr<PacketDecoder> makeDecoder(const AudioStreamBasicDescription& format) = 0;
    // For kAudioFormatMPEGLayer3 or kAudioFormatMPEG4AAC (ADTS); nullptr for another.
    virtual std::unique_ptr<PacketFramer> makeFramer(uint32_t formatID) = 0;
    virtual std::unique_ptr<Mp4Reader> makeMp4Reader() = 0;
    // The length in seconds of an audio file of any container FFmpeg knows,
    // as estimated from its header (or its bit rate); nothing when it cannot
    // be read or holds no audio.
    virtual std::optional<double> estimatedDurationOfFile(const std::string& path) = 0;

    // The module, loaded on the first call; nullptr when it cannot be (said
    // once in the log), and the stream is then one the player cannot decode.
    static FFmpegModule* shared();

    using Entry = FFmpegModule* (*)(const Settings& settings);
    static constexpr const char* kName = "ffmpeg";
    static constexpr const char* kEntry = "hovra_ffmpeg_module";
};

}  // namespace hv
