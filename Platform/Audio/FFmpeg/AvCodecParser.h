#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Platform/Audio/FFmpeg/AvCodecContext.h"
#include "Platform/Audio/PacketFramer.h"

struct AVCodecParserContext;

namespace hv {

// Owns one libavcodec parser and the codec context it tells the stream's
// parameters. A parser may read up to AV_INPUT_BUFFER_PADDING_SIZE bytes
// past the end of its input: it reads a copy of the input followed by that
// many zeroes. One thread at a time.
class AvCodecParser final : public PacketFramer {
public:
    explicit AvCodecParser(int codecId);
    ~AvCodecParser() override;
    AvCodecParser(const AvCodecParser&) = delete;
    AvCodecParser& operator=(const AvCodecParser&) = delete;

    bool isValid() const { return parser_ != nullptr && codec_.isValid(); }
    size_t cut(std::span<const uint8_t> input, std::span<const uint8_t>& packet) override;
    StreamParameters parameters() const override;

private:
    AvCodecContext codec_;
    AVCodecParserContext* parser_;
    std::vector<uint8_t> padded_;
};

}  // namespace hv
