/*
 * Reads a FLAC file's metadata in the constructor, where libFLAC calls keepStreamInfo to fill the
 * rate and length. framePositionAfterSample then seeks in the same open decoder and asks where it
 * stands.
 */
#include "Platform/Audio/FlacFileDecoder.h"

namespace hv {

namespace {

// A seek decodes the frame it lands on and delivers it here; any answer but CONTINUE would make
// the seek fail.
FLAC__StreamDecoderWriteStatus dropFrame(const FLAC__StreamDecoder*, const FLAC__Frame*, const FLAC__int32* const[],
                                         void*) {
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// A damaged frame shows as a failed seek or missing information.
void ignoreError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

}  // namespace

FlacFileDecoder::FlacFileDecoder(const std::string& path) : decoder_(FLAC__stream_decoder_new()) {
    if (!decoder_) return;
    if (FLAC__stream_decoder_init_file(decoder_, path.c_str(), dropFrame, keepStreamInfo, ignoreError, this) !=
        FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        return;
    }
    // sampleRate_ stays 0 until a stream information block sets it, so this also tells that one
    // was read.
    ready_ = FLAC__stream_decoder_process_until_end_of_metadata(decoder_) && sampleRate_ > 0;
}

FlacFileDecoder::~FlacFileDecoder() {
    if (!decoder_) return;
    FLAC__stream_decoder_finish(decoder_);
    FLAC__stream_decoder_delete(decoder_);
}

void FlacFileDecoder::keepStreamInfo(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    auto* self = static_cast<FlacFileDecoder*>(data);
    self->sampleRate_ = metadata->data.stream_info.sample_rate;
    // In FLAC, a total of 0 means that the length is unknown.
    self->totalSamples_ = metadata->data.stream_info.total_samples;
}

std::optional<uint64_t> FlacFileDecoder::framePositionAfterSample(uint64_t sample) {
    FLAC__uint64 position = 0;
    // The seek decodes the whole frame holding the sample, so the position is that of the next
    // frame: with blocks of 4096, sample 5000 gives the start of the frame beginning at sample
    // 8192.
    if (!ready_ || !FLAC__stream_decoder_seek_absolute(decoder_, sample) ||
        !FLAC__stream_decoder_get_decode_position(decoder_, &position)) {
        return std::nullopt;
    }
    return position;
}

}  // namespace hv
