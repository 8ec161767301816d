// Arbitrary bytes decoded as the artwork path decodes a cover (PNG, JPEG,
// GIF, BMP, scaled down to the thumbnail's size). Nothing larger than the
// decoder's limits may be made; tools/run-fuzzers bounds the memory so that
// a decoder that believed a declared size would be caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Classes/server/HVBrowseArtworkLoader.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Image/Image.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hv::LogCapture quiet(true);
    std::vector<uint8_t> bytes(data, data + size);
    constexpr int kEdge = hv::HVBrowseArtworkLoader::kThumbnailEdge;
    std::shared_ptr<hv::Image> cover = hv::Image::imageWithData(bytes, kEdge);
    if (!cover) return 0;
    require(cover->width() > 0 && cover->width() <= kEdge && cover->height() > 0 && cover->height() <= kEdge);
    require(cover->pixels().size() == size_t(cover->width()) * size_t(cover->height()) * 4);
    return 0;
}
