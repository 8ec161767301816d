/*
 * Judges a declared width and height before decoding: an edge of exactly kLargestEdge passes, and
 * zero or less is refused without a log line.
 */
#include "DecodeLimits.h"

#include "Image.h"
#include "Platform/Foundation/Log.h"

namespace hv {

bool DecodeLimits::admitsSize(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return false;
    if (width <= Image::kLargestEdge && height <= Image::kLargestEdge) return true;
    HVLog("An image of %lld x %lld pixels is larger than any shown; it is not decoded", static_cast<long long>(width),
          static_cast<long long>(height));
    return false;
}

}  // namespace hv
