/*
 * Wraps the life of a libavcodec decoder: allocated for a codec, given its extradata and
 * parameters, opened, then fed packets and asked for frames. The setters belong before open(), and
 * they and open() use the context unchecked, so isValid() has to hold first.
 */
#include "Platform/Audio/FFmpeg/AvCodecContext.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
}

#include <cstring>

#include "Platform/Audio/FFmpeg/LibavModule.h"

namespace hv {

AvCodecContext::AvCodecContext(int codecId) {
    const AVCodec* codec = avcodec_find_decoder(AVCodecID(codecId));
    if (codec) context_ = avcodec_alloc_context3(codec);
}

AvCodecContext::~AvCodecContext() { avcodec_free_context(&context_); }

void AvCodecContext::setExtradata(std::span<const uint8_t> bytes) {
    // Pointer and size are cleared together, so a failed allocation below leaves no size without
    // data.
    av_freep(&context_->extradata);
    context_->extradata_size = 0;
    if (bytes.empty()) return;
    // FFmpeg's allocator is needed because the context frees this buffer itself; the zeroed
    // padding covers decoders that read past the end.
    context_->extradata = static_cast<uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context_->extradata) return;
    std::memcpy(context_->extradata, bytes.data(), bytes.size());
    context_->extradata_size = int(bytes.size());
}

void AvCodecContext::setSampleRateAndChannels(int sampleRate, int channels) {
    context_->sample_rate = sampleRate;
    if (channels > 0) av_channel_layout_default(&context_->ch_layout, channels);
}

bool AvCodecContext::open() {
    int status = avcodec_open2(context_, context_->codec, nullptr);
    if (status < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(status, text, sizeof text);
        LibavModule::log("Cannot open the %s decoder: %s", context_->codec->name, text);
        return false;
    }
    open_ = true;
    return true;
}

// A decoder that first wants its frames received (EAGAIN) also gives false.
bool AvCodecContext::send(const AVPacket* packet) { return avcodec_send_packet(context_, packet) >= 0; }

bool AvCodecContext::receive(AVFrame* frame) { return avcodec_receive_frame(context_, frame) >= 0; }

void AvCodecContext::flush() {
    if (open_) avcodec_flush_buffers(context_);
}

}  // namespace hv
