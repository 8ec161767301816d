#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "Classes/localplayer/StreamReader.h"

namespace hv {

// The five bytes of a stream command that say what the stream holds (all
// ASCII codes), and the reader they choose.
class StreamFormat {
public:
    // A frame too short for a field reads that field as 0, which no table
    // row names.
    static StreamFormat fromStrmFrame(std::span<const uint8_t> frame);

    // The reader for the stream; sets the stream parser's file type hint
    // where the format has one and leaves it alone otherwise.
    std::unique_ptr<StreamReader> createReader(uint32_t& fileTypeHint) const;

    char mode = 0;
    char pcmSampleSize = 0;
    char pcmSampleRate = 0;
    char pcmChannels = 0;
    char pcmEndianness = 0;

private:
    std::unique_ptr<StreamReader> createPcmReader() const;
};

}  // namespace hv
