/*
 * Converts frames through a cached libswresample context. convert first calls configureFor, which
 * keeps the context while sample format, rate and channel count match the last frame and rebuilds
 * it otherwise, then writes straight into the tail of out.
 */
#include "Platform/Audio/FFmpeg/SwrResampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

namespace hv {

SwrResampler::~SwrResampler() { swr_free(&context_); }

bool SwrResampler::configureFor(const AVFrame* frame) {
    if (context_ && frame->format == sampleFormat_ && frame->sample_rate == sampleRate_ &&
        frame->ch_layout.nb_channels == channels_) {
        return true;
    }
    swr_free(&context_);
    AVChannelLayout layout;
    av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
    int status = swr_alloc_set_opts2(&context_, &layout, AV_SAMPLE_FMT_S16, frame->sample_rate, const_cast<AVChannelLayout*>(&frame->ch_layout),
                                     AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    if (status < 0 || swr_init(context_) < 0) {
        // Leaves context_ null, so the next frame builds a new one instead of using one that was
        // never initialised.
        swr_free(&context_);
        return false;
    }
    sampleFormat_ = frame->format;
    sampleRate_ = frame->sample_rate;
    channels_ = frame->ch_layout.nb_channels;
    return true;
}

bool SwrResampler::convert(const AVFrame* frame, std::vector<int16_t>& out) {
    if (!configureFor(frame)) return false;
    size_t start = out.size();
    // 1024 samples per channel in stereo add 2048 values. The target pointer is taken after this,
    // as resizing may move the storage.
    out.resize(start + size_t(frame->nb_samples) * size_t(channels_));
    auto* target = reinterpret_cast<uint8_t*>(out.data() + start);
    int converted = swr_convert(context_, &target, frame->nb_samples,
                                const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (converted < 0) {
        // Takes back the added room, so out holds just what it had before the call.
        out.resize(start);
        return false;
    }
    out.resize(start + size_t(converted) * size_t(channels_));
    return true;
}

}  // namespace hv
