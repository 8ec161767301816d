/*
 * Adapts libFLAC's C callbacks to a Client. processSingle drives the decoder, and libFLAC calls
 * readBytes, writeFrame and reportError from inside that call, each getting the client back from
 * the data pointer. The client therefore has to outlive the decoder.
 */
#include "Platform/Audio/FlacStreamDecoder.h"

namespace hv {

namespace {

FLAC__StreamDecoderReadStatus readBytes(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data) {
    // *bytes goes in as the room in the buffer and comes back, by reference, as the count stored.
    switch (static_cast<FlacStreamDecoder::Client*>(data)->read(buffer, *bytes)) {
    case FlacStreamDecoder::ReadStatus::Continue:
        return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    case FlacStreamDecoder::ReadStatus::EndOfStream:
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    case FlacStreamDecoder::ReadStatus::Abort:
        break;
    }
    return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
}

FLAC__StreamDecoderWriteStatus writeFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                          const FLAC__int32* const buffer[], void* data) {
    FlacStreamDecoder::Frame decoded;
    decoded.blockSize = frame->header.blocksize;
    decoded.sampleRate = frame->header.sample_rate;
    decoded.channels = frame->header.channels;
    decoded.bitsPerSample = frame->header.bits_per_sample;
    // These are libFLAC's own arrays, valid only during this callback; a client that needs the
    // samples later has to copy them.
    decoded.samples = buffer;
    return static_cast<FlacStreamDecoder::Client*>(data)->write(decoded) ? FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE
                                                                         : FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
}

void reportError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
    // libFLAC goes on after reporting an error, looking for the next frame; stopping is up to the
    // client's read or write.
    static_cast<FlacStreamDecoder::Client*>(data)->decodingFailed();
}

}  // namespace

FlacStreamDecoder::FlacStreamDecoder(Client& client) : client_(client), decoder_(FLAC__stream_decoder_new()) {
    // client_ is a reference, so &client_ is the client's own address, which the callbacks cast
    // back. The four null callbacks after readBytes are seek, tell, length and end of file.
    ready_ = decoder_ && FLAC__stream_decoder_init_stream(decoder_, readBytes, nullptr, nullptr, nullptr, nullptr,
                                                          writeFrame, nullptr, reportError, &client_) ==
                             FLAC__STREAM_DECODER_INIT_STATUS_OK;
}

FlacStreamDecoder::~FlacStreamDecoder() {
    if (!decoder_) return;
    FLAC__stream_decoder_finish(decoder_);
    FLAC__stream_decoder_delete(decoder_);
}

// Relies on the order of libFLAC's states: those up to READ_FRAME can go on, while the end of the
// stream, an abort and the errors come after it.
bool FlacStreamDecoder::processSingle() {
    // After an abort or at the end the call still succeeds, doing nothing.
    return ready_ && FLAC__stream_decoder_process_single(decoder_) &&
           FLAC__stream_decoder_get_state(decoder_) <= FLAC__STREAM_DECODER_READ_FRAME;
}

bool FlacStreamDecoder::isInsideFrame() const {
    return ready_ && FLAC__stream_decoder_get_state(decoder_) == FLAC__STREAM_DECODER_READ_FRAME;
}

void FlacStreamDecoder::flush() {
    // Afterwards the decoder searches for a frame's sync code, so isInsideFrame is false until one
    // is found.
    if (ready_) FLAC__stream_decoder_flush(decoder_);
}

}  // namespace hv
