#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace hv {

class Image;

// BMP pictures through GdkPixbuf's loader (the toolkit's own, in the process
// already). The loader believes the lengths a header declares, so it only
// ever sees a header checked here to be whole and sound: the kinds decoded
// (uncompressed rows of 1 to 32 bits a pixel, 16 and 32 with colour masks),
// a palette no larger than its bits allow, a size within the limits, and
// every row inside the file. Any thread.
class BmpDecoder {
public:
    // Whether the bytes start with a BMP's signature.
    static bool recognises(const std::vector<uint8_t>& bytes);
    // The picture in RGBA; nullptr for one larger than the limits (told in
    // the log), one of another kind or damaged, or one cut short.
    static std::shared_ptr<Image> decode(const std::vector<uint8_t>& bytes);
};

}  // namespace hv
