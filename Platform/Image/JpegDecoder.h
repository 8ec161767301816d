#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace hv {

class Image;

// JPEG pictures through libjpeg-turbo, a decoder made for bytes from anyone.
// Its errors and its warnings of damaged data come back here as a refusal:
// never the process's end, never a line on stderr, never a picture half
// made up. Any thread.
class JpegDecoder {
public:
    // Whether the bytes start as a JPEG: the start-of-image marker, then
    // another marker.
    static bool recognises(const std::vector<uint8_t>& bytes);
    // The picture in RGBA; nullptr for one larger than the limits (judged
    // from its frame header), damaged, cut short, or of a kind no screen
    // shows (colours other than grey, YCbCr, RGB and inks).
    static std::shared_ptr<Image> decode(const std::vector<uint8_t>& bytes);
};

}  // namespace hv
