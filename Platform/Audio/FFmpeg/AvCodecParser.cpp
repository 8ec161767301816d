/*
 * Cuts a byte stream into packets with a libavcodec parser, which notes the stream's parameters in
 * the codec context beside it. Both must be valid before cut() is called.
 */
#include "Platform/Audio/FFmpeg/AvCodecParser.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>

namespace hv {

AvCodecParser::AvCodecParser(int codecId) : codec_(codecId), parser_(av_parser_init(codecId)) {}

AvCodecParser::~AvCodecParser() {
    if (parser_) av_parser_close(parser_);
}

size_t AvCodecParser::cut(std::span<const uint8_t> input, std::span<const uint8_t>& packet) {
    padded_.resize(input.size() + AV_INPUT_BUFFER_PADDING_SIZE);
    std::copy(input.begin(), input.end(), padded_.begin());
    // The buffer is reused, so old bytes could otherwise stand in the padding.
    std::fill(padded_.begin() + long(input.size()), padded_.end(), 0);
    uint8_t* out = nullptr;
    int outSize = 0;
    int used = av_parser_parse2(parser_, codec_.get(), &out, &outSize, padded_.data(), int(input.size()),
                                AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    // The packet may point into padded_ or into the parser's own buffer; the next call can
    // overwrite either.
    packet = outSize > 0 ? std::span<const uint8_t>(out, size_t(outSize)) : std::span<const uint8_t>();
    // On an error the whole input counts as taken, so a caller's loop still moves forward.
    return used < 0 ? input.size() : size_t(used);
}

PacketFramer::StreamParameters AvCodecParser::parameters() const {
    const AVCodecContext* codec = codec_.get();
    return {codec->sample_rate, codec->ch_layout.nb_channels, codec->frame_size};
}

}  // namespace hv
