#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <FLAC/stream_decoder.h>

namespace hv {

// Owns one libFLAC decoder reading a FLAC file, for what is asked of the
// file rather than heard: its stream information and where a sample lies.
// Decoded samples are dropped. One thread at a time.
class FlacFileDecoder {
public:
    explicit FlacFileDecoder(const std::string& path);
    ~FlacFileDecoder();
    FlacFileDecoder(const FlacFileDecoder&) = delete;
    FlacFileDecoder& operator=(const FlacFileDecoder&) = delete;

    // The file is open and its stream information block was read.
    bool isReady() const { return ready_; }
    uint32_t sampleRate() const { return sampleRate_; }
    uint64_t totalSamples() const { return totalSamples_; }
    // The byte position in the file where decoding goes on once the frame
    // holding the sample is decoded (the start of a frame); nothing when
    // the decoder cannot get there.
    std::optional<uint64_t> framePositionAfterSample(uint64_t sample);

private:
    static void keepStreamInfo(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data);

    FLAC__StreamDecoder* decoder_;
    bool ready_ = false;
    uint32_t sampleRate_ = 0;
    uint64_t totalSamples_ = 0;
};

}  // namespace hv
