#pragma once

#include <cstdint>

namespace hv {

// The size a picture from the network may have, judged from its header
// before a decoder makes any pixel (see Image::kLargestEdge).
class DecodeLimits {
public:
    // False for a picture of no pixels, and for one wider or higher than
    // Image::kLargestEdge (told in the log).
    static bool admitsSize(int64_t width, int64_t height);
};

}  // namespace hv
