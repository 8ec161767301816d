#pragma once

#include "Platform/Audio/FFmpegModule.h"

namespace hv {

// The compressed formats on FFmpeg's libraries (libavcodec, libavformat,
// libswresample): what hovra-ffmpeg.so's entry makes.
class LibavModule final : public FFmpegModule {
public:
    explicit LibavModule(const Settings& settings);

    std::unique_ptr<PacketDecoder> makeDecoder(const AudioStreamBasicDescription& format) override;
    std::unique_ptr<PacketFramer> makeFramer(uint32_t formatID) override;
    std::unique_ptr<Mp4Reader> makeMp4Reader() override;
    std::optional<double> estimatedDurationOfFile(const std::string& path) override;

    // A line for the program's log, in printf's form; the module's code logs
    // only through here. Any thread.
    static void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

}  // namespace hv
