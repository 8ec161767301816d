#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct AVCodecParserContext;

namespace hv {

class AvCodecContext;

// Owns one libavcodec parser, which cuts a byte stream into whole packets.
// A parser may read up to AV_INPUT_BUFFER_PADDING_SIZE bytes past the end
// of its input: it reads a copy of the input followed by that many zeroes.
// One thread at a time.
class AvCodecParser {
public:
    explicit AvCodecParser(int codecId);
    ~AvCodecParser();
    AvCodecParser(const AvCodecParser&) = delete;
    AvCodecParser& operator=(const AvCodecParser&) = delete;

    bool isValid() const { return parser_ != nullptr; }
    // Takes bytes from the front of input; returns how many it took and sets
    // packet to a whole packet when one is complete (empty otherwise). The
    // packet is valid until the next call. The codec context receives the
    // stream's parameters (rate, channels, frame size).
    size_t parse(AvCodecContext& codec, std::span<const uint8_t> input, std::span<const uint8_t>& packet);

private:
    AVCodecParserContext* parser_;
    std::vector<uint8_t> padded_;
};

}  // namespace hv
