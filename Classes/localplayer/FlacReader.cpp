/*
 * Runs a decoder that pulls its bytes from stream events that push them. readFromStream() and
 * drainAtEnd() note the current stream and streamer, then step the decoder, which calls back into
 * read() for bytes, write() for finished frames and decodingFailed() for errors. Those callbacks
 * work on the two noted pointers, so both must be set before a step. Bytes are read from the
 * stream under the streamer's lock. A step that fails destroys the decoder, and an empty flac_
 * then marks that decoding is over.
 */
#include "Classes/localplayer/FlacReader.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>

#include "Classes/localplayer/AudioStreamer.h"
#include "Platform/Audio/FlacFileDecoder.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Net/ReadStream.h"

namespace hv {

namespace {

// How long one wait for the rest of a frame lasts before the reader looks
// whether the stream is being stopped.
constexpr int kReadWaitMilliseconds = 50;

}  // namespace

FlacReader::FlacReader() : flac_(std::make_unique<FlacStreamDecoder>(static_cast<FlacStreamDecoder::Client&>(*this))) {
    if (!flac_->isReady()) HVLog("Couldn't start flac stream");
}

void FlacReader::readFromStream(ReadStream& stream, size_t, AudioStreamer& streamer) {
    readStream_ = &stream;
    st_ = &streamer;
    frameRead_ = false;
    {
        // Released before the decoder runs, because read() takes this same lock for each of its
        // attempts.
        std::lock_guard lock(streamer.lock());
        if (streamer.isFinishing() || !stream.hasBytesAvailable()) return;
    }
    while (flac_ && !frameRead_) decodeStep();
    // A decoder that gave up, in the loop above or in an earlier call, leaves bytes waiting on the
    // connection; at most one buffer of them goes per call.
    if (!flac_) discardAvailable();
}

void FlacReader::drainAtEnd(ReadStream& stream, AudioStreamer& streamer) {
    readStream_ = &stream;
    st_ = &streamer;
    while (flac_) decodeStep();
}

int64_t FlacReader::getSeekOffset(const std::string& path, int seconds) {
    FlacFileDecoder file(path);
    if (!file.isReady()) {
        HVLog("Couldn't start flac stream");
        return 0;
    }
    // The time becomes a sample number first: 10 seconds at 44100 Hz is sample 441000. Without a
    // position the offset falls back to 0.
    std::optional<uint64_t> position = file.framePositionAfterSample(uint64_t(seconds) * file.sampleRate());
    if (!position) {
        HVLog("Something gone wrong finding flac offset");
        return 0;
    }
    return int64_t(*position);
}

void FlacReader::resetStream() {
    if (flac_) flac_->flush();
}

void FlacReader::decodeStep() {
    if (!flac_->processSingle()) flac_.reset();
}

void FlacReader::discardAvailable() {
    std::array<uint8_t, AudioStreamer::kAQDefaultBufSize> dropped;
    std::lock_guard lock(st_->lock());
    readStream_->read(dropped.data(), dropped.size());
}

// libFLAC cannot leave a frame half read, so the rest of a frame is waited
// for here, looking at every turn whether the stream is being stopped.
FlacStreamDecoder::ReadStatus FlacReader::read(uint8_t* buffer, size_t& bytes) {
    // Ends the loop in readFromStream(): the decoder may still hold earlier bytes and finish
    // several steps on them before it asks the connection again.
    frameRead_ = true;
    size_t wanted = bytes;
    bytes = 0;
    if (wanted == 0) return FlacStreamDecoder::ReadStatus::Abort;
    for (;;) {
        long got;
        {
            std::lock_guard lock(st_->lock());
            if (st_->isFinishing()) return FlacStreamDecoder::ReadStatus::Abort;
            got = readStream_->read(buffer, wanted);
        }
        if (got < 0) return FlacStreamDecoder::ReadStatus::Abort;
        if (got > 0) {
            bytes = size_t(got);
            return FlacStreamDecoder::ReadStatus::Continue;
        }
        if (readStream_->isAtEnd()) return endOfStream();
        readStream_->waitForBytes(kReadWaitMilliseconds);
    }
}

// A server that closes inside a frame cut the stream short: that is a
// failure, not the stream's end.
FlacStreamDecoder::ReadStatus FlacReader::endOfStream() {
    if (!flac_->isInsideFrame()) return FlacStreamDecoder::ReadStatus::EndOfStream;
    HVLog("The FLAC stream ended inside a frame");
    st_->failWithErrorCode(AudioStreamer::AS_AUDIO_DATA_NOT_FOUND);
    return FlacStreamDecoder::ReadStatus::Abort;
}

bool FlacReader::write(const FlacStreamDecoder::Frame& frame) {
    uint32_t width = frame.bitsPerSample / 8;
    // Whole bytes only, up to four: 24 bits give a width of 3, while 12 bits leave a remainder and
    // fail the stream.
    if (frame.bitsPerSample % 8 != 0 || width == 0 || width > 4) {
        st_->failWithErrorCode(AudioStreamer::AS_AUDIO_DATA_NOT_FOUND);
        return false;
    }
    if (!started_) {
        st_->setAudioDescription(
            AudioStreamBasicDescription::linearPCM(frame.sampleRate, frame.channels, frame.bitsPerSample));
        started_ = true;
    }
    largestBlock_ = std::max(largestBlock_, frame.blockSize);
    frameBytes_.resize(size_t(frame.blockSize) * frame.channels * width);
    uint8_t* out = frameBytes_.data();
    // Interleaves the channels and cuts each sample into bytes, lowest first. The cast to unsigned
    // keeps the two's complement pattern, so a 16-bit -2 becomes 0xFFFFFFFE and leaves as FE FF.
    for (uint32_t i = 0; i < frame.blockSize; ++i) {
        for (uint32_t channel = 0; channel < frame.channels; ++channel) {
            uint32_t sample = uint32_t(frame.samples[channel][i]);
            for (uint32_t byte = 0; byte < width; ++byte) *out++ = uint8_t(sample >> (8 * byte));
        }
    }
    st_->handleAudioPackets(frameBytes_.data(), uint32_t(frameBytes_.size()), frame.blockSize, nullptr);
    return true;
}

void FlacReader::decodingFailed() { st_->failWithErrorCode(AudioStreamer::AS_AUDIO_DATA_NOT_FOUND); }

}  // namespace hv
