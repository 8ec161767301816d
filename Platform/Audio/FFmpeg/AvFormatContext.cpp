/*
 * Reads the audio track of an MP4 container through libavformat. open() has to succeed first: it
 * picks the track that the track and packet queries then use unchecked. Places come from the
 * container's index, while readPacket() delivers the packets one after another. Estimating a
 * file's duration stands apart and uses a context of its own for the call.
 */
#include "Platform/Audio/FFmpeg/AvFormatContext.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mathematics.h>
}

#include "Platform/Audio/AudioFormat.h"
#include "Platform/Audio/FFmpeg/AvIoContext.h"
#include "Platform/Audio/FFmpeg/LibavModule.h"

namespace hv {

namespace {

void logFailure(const char* what, int status) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(status, text, sizeof text);
    LibavModule::log("Cannot %s the MP4 container: %s", what, text);
}

// Only AAC and Apple Lossless have an ID here; 0 stands for any other codec.
uint32_t formatIDOf(AVCodecID codec) {
    switch (codec) {
    case AV_CODEC_ID_AAC:
        return kAudioFormatMPEG4AAC;
    case AV_CODEC_ID_ALAC:
        return kAudioFormatAppleLossless;
    default:
        return 0;
    }
}

}  // namespace

AvFormatContext::~AvFormatContext() {
    if (context_) avformat_close_input(&context_);
}

bool AvFormatContext::open(AvIoContext& io) {
    context_ = avformat_alloc_context();
    if (!context_) return false;
    context_->pb = io.get();
    // The I/O context stays the caller's: with this flag libavformat does not close it, and it
    // must outlive this object's reading.
    context_->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    // Otherwise the demuxer would apply the file's edit lists, which can change the index that
    // packetCount() and packetPlace() rely on.
    av_dict_set(&options, "ignore_editlist", "1", 0);
    // No path is given because the bytes come through pb, and naming the format skips probing. A
    // failure sets context_ to null, so the destructor has nothing to close.
    int status = avformat_open_input(&context_, nullptr, av_find_input_format("mov"), &options);
    av_dict_free(&options);
    if (status < 0) {  // avformat_open_input has freed the context
        logFailure("open", status);
        return false;
    }
    int found = av_find_best_stream(context_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (found < 0) {
        logFailure("find audio in", found);
        return false;
    }
    // Without index entries there would be no packet places to give.
    if (avformat_index_get_entries_count(context_->streams[found]) <= 0) return false;
    // Packets of the other streams are dropped by the demuxer, so readPacket() meets only this
    // track's.
    for (unsigned i = 0; i < context_->nb_streams; ++i)
        if (int(i) != found) context_->streams[i]->discard = AVDISCARD_ALL;
    track_ = context_->streams[found];
    return true;
}

Mp4Reader::AudioTrack AvFormatContext::audioTrack() const {
    const AVCodecParameters* parameters = track_->codecpar;
    Mp4Reader::AudioTrack track;
    track.formatID = formatIDOf(parameters->codec_id);
    track.sampleRate = parameters->sample_rate;
    track.channels = parameters->ch_layout.nb_channels;
    if (parameters->extradata)
        track.codecConfig = {parameters->extradata, size_t(parameters->extradata_size)};
    // Frames per packet: the time between the first two packets, in samples.
    if (packetCount() > 1 && track.sampleRate > 0) {
        AVStream* stream = track_;
        int64_t step = avformat_index_get_entry(stream, 1)->timestamp - avformat_index_get_entry(stream, 0)->timestamp;
        // With a time base of 1/90000 and a rate of 48000, a step of 1920 becomes 1024 frames. A
        // track with a single packet keeps the default value.
        track.framesPerPacket = uint32_t(av_rescale_q(step, stream->time_base, AVRational{1, track.sampleRate}));
    }
    return track;
}

size_t AvFormatContext::packetCount() const { return size_t(avformat_index_get_entries_count(track_)); }

AvFormatContext::PacketPlace AvFormatContext::packetPlace(size_t index) const {
    // The index must be below packetCount(); outside the range the entry is null.
    const AVIndexEntry* entry = avformat_index_get_entry(track_, int(index));
    return {entry->pos, uint32_t(entry->size)};
}

std::optional<double> AvFormatContext::estimatedDurationOfFile(const std::string& path) {
    // The local object's destructor closes the file on each way out.
    AvFormatContext file;
    if (avformat_open_input(&file.context_, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    if (avformat_find_stream_info(file.context_, nullptr) < 0 ||
        av_find_best_stream(file.context_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) < 0 ||
        file.context_->duration == AV_NOPTS_VALUE) {
        return std::nullopt;
    }
    // The duration counts microseconds: 2500000 gives 2.5 seconds.
    return double(file.context_->duration) / AV_TIME_BASE;
}

std::span<const uint8_t> AvFormatContext::readPacket(AVPacket* packet) {
    av_packet_unref(packet);
    int status = av_read_frame(context_, packet);
    if (status < 0) {
        // The end and a failure both return an empty span; only the failure is logged.
        if (status != AVERROR_EOF) logFailure("read a packet of", status);
        return {};
    }
    // The bytes belong to the packet and last until it is reused or freed.
    return {packet->data, size_t(packet->size)};
}

}  // namespace hv
