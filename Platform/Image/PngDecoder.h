#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace hv {

class Image;

// PNG pictures through libpng, a decoder made for bytes from anyone: the
// chunks' checksums checked, no chunk read but those that make the pixels.
// Its errors come back here as a refusal, never a line on stderr. Any thread.
class PngDecoder {
public:
    // Whether the bytes start with PNG's signature.
    static bool recognises(const std::vector<uint8_t>& bytes);
    // The picture in RGBA (16-bit channels cut to 8, as it is shown);
    // nullptr for one larger than the limits (judged from its header chunk),
    // damaged, or cut short anywhere before its end chunk.
    static std::shared_ptr<Image> decode(const std::vector<uint8_t>& bytes);
};

}  // namespace hv
