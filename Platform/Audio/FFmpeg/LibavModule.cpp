/*
 * The entry at the end makes a LibavModule, whose constructor stores the program's log function in
 * programLog. The factories hand out decoders, framers and readers that keep no link to the module
 * object, while log reaches the program through that shared pointer.
 */
#include "Platform/Audio/FFmpeg/LibavModule.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "Platform/Audio/FFmpeg/AvCodecParser.h"
#include "Platform/Audio/FFmpeg/AvFormatContext.h"
#include "Platform/Audio/FFmpeg/FFmpegDecoder.h"
#include "Platform/Audio/FFmpeg/Mp4Demuxer.h"

namespace hv {

namespace {

// The program's log, as the entry was given it.
std::atomic<void (*)(const char*)> programLog{nullptr};

}  // namespace

// The log function belongs to the whole module, not to one object: a second LibavModule replaces
// it for both.
LibavModule::LibavModule(const Settings& settings) { programLog = settings.log; }

std::unique_ptr<PacketDecoder> LibavModule::makeDecoder(const AudioStreamBasicDescription& format) {
    return FFmpegDecoder::create(format);
}

std::unique_ptr<PacketFramer> LibavModule::makeFramer(uint32_t formatID) {
    // The HE-AAC format IDs get no framer, although makeDecoder takes them.
    AVCodecID codec = formatID == kAudioFormatMPEGLayer3  ? AV_CODEC_ID_MP3
                      : formatID == kAudioFormatMPEG4AAC ? AV_CODEC_ID_AAC
                                                         : AV_CODEC_ID_NONE;
    if (codec == AV_CODEC_ID_NONE) return nullptr;
    auto framer = std::make_unique<AvCodecParser>(codec);
    if (!framer->isValid()) return nullptr;
    return framer;
}

std::unique_ptr<Mp4Reader> LibavModule::makeMp4Reader() { return std::make_unique<Mp4Demuxer>(); }

std::optional<double> LibavModule::estimatedDurationOfFile(const std::string& path) {
    return AvFormatContext::estimatedDurationOfFile(path);
}

void LibavModule::log(const char* format, ...) {
    // Read once, so the null test and the call use the same pointer even if another thread stores
    // a new one between them.
    void (*sink)(const char*) = programLog;
    if (!sink) return;
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    // Cuts a longer line to 1023 characters and the terminating zero.
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    sink(line);
}

}  // namespace hv

// The one name the module exports; the program looks it up (LoadableModule).
extern "C" __attribute__((visibility("default"))) hv::FFmpegModule* hovra_ffmpeg_module(
    const hv::FFmpegModule::Settings& settings) {
    // The caller owns the object; FFmpegModule::shared keeps it in a unique_ptr.
    return new hv::LibavModule(settings);
}
