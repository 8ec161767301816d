/*
 * Turns compressed packets into interleaved 16-bit samples: decode copies the bytes into packet_,
 * sends them to the codec and appends each frame that comes out through the resampler. The codec
 * opens on the first decode, so a magic cookie has to be set before that.
 */
#include "Platform/Audio/FFmpeg/FFmpegDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace hv {

namespace {

AVCodecID codecFor(uint32_t formatID) {
    switch (formatID) {
    case kAudioFormatMPEGLayer3:
        return AV_CODEC_ID_MP3;
    case kAudioFormatMPEG4AAC:
    case kAudioFormatMPEG4AAC_HE:
    case kAudioFormatMPEG4AAC_HE_V2:
        return AV_CODEC_ID_AAC;
    case kAudioFormatAppleLossless:
        return AV_CODEC_ID_ALAC;
    default:
        return AV_CODEC_ID_NONE;
    }
}

}  // namespace

std::unique_ptr<FFmpegDecoder> FFmpegDecoder::create(const AudioStreamBasicDescription& format) {
    AVCodecID id = codecFor(format.formatID);
    if (id == AV_CODEC_ID_NONE) return nullptr;
    std::unique_ptr<FFmpegDecoder> decoder(new FFmpegDecoder(format, id));
    if (!decoder->codec_.isValid()) return nullptr;
    return decoder;
}

FFmpegDecoder::FFmpegDecoder(const AudioStreamBasicDescription& format, int codecId)
    : format_(format), codec_(codecId) {}

bool FFmpegDecoder::setMagicCookie(std::span<const uint8_t> cookie) {
    // The extradata is read when the codec opens, so a later cookie would have no effect and is
    // refused.
    if (codec_.isOpen()) return false;
    codec_.setExtradata(cookie);
    return true;
}

bool FFmpegDecoder::decode(std::span<const uint8_t> packet, std::vector<int16_t>& out, SinkFormat& format) {
    // A codec that failed to open is not tried again for each packet.
    if (failed_) return false;
    if (!codec_.isOpen()) {
        codec_.setSampleRateAndChannels(int(format_.sampleRate), int(format_.channelsPerFrame));
        if (!codec_.open()) {
            failed_ = true;
            return false;
        }
    }
    AVPacket* copy = packet_.assign(packet);
    if (!copy || !codec_.send(copy)) return false;
    // A packet may give no frame or several. convert stands left of the || so that it runs for
    // each frame; the other way round, frames after the first converted one would be dropped.
    bool any = false;
    while (codec_.receive(frame_.get())) {
        format.sampleRate = frame_.get()->sample_rate;
        format.channels = frame_.get()->ch_layout.nb_channels;
        any = resampler_.convert(frame_.get(), out) || any;
    }
    return any;
}

}  // namespace hv
