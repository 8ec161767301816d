/*
 * Turns encoded bytes, files and resource names into RGBA images, and scales them. Loading by name
 * goes through the file path to the bytes, whose signature picks the decoder. Named pictures are
 * kept in a map for the life of the process, under a mutex; the other ways in decode afresh at
 * each call.
 */
#include "Image.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "BmpDecoder.h"
#include "GifDecoder.h"
#include "JpegDecoder.h"
#include "PngDecoder.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/Storage/Bundle.h"
#include "Platform/Storage/FileSystem.h"

// Only stb's resizer: its input is pixels already decoded, never bytes from
// outside.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace hv {

// rgba must hold width x height x 4 bytes: scaledToSize() reads by the sizes alone.
Image::Image(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {}

std::shared_ptr<Image> Image::imageWithData(const std::vector<uint8_t>& bytes) {
    // The first signature that matches decides: when its decoder fails, no other is tried.
    if (JpegDecoder::recognises(bytes)) return JpegDecoder::decode(bytes);
    if (PngDecoder::recognises(bytes)) return PngDecoder::decode(bytes);
    if (GifDecoder::recognises(bytes)) return GifDecoder::decode(bytes);
    if (BmpDecoder::recognises(bytes)) return BmpDecoder::decode(bytes);
    return nullptr;
}

std::shared_ptr<Image> Image::imageWithData(const std::vector<uint8_t>& bytes, int largestEdge) {
    std::shared_ptr<Image> image = imageWithData(bytes);
    if (!image || (image->width_ <= largestEdge && image->height_ <= largestEdge)) return image;
    // The longer edge sets the scale: 4000 x 1000 into 300 gives 0.075, so 300 x 75. At 4000 x 4
    // the height rounds to 0 and is raised to 1, as scaledToSize() refuses 0.
    double scale = double(largestEdge) / std::max(image->width_, image->height_);
    return image->scaledToSize(std::max(1, int(image->width_ * scale + 0.5)),
                               std::max(1, int(image->height_ * scale + 0.5)));
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path) {
    auto bytes = FileSystem::readFile(path);
    return bytes ? imageWithData(*bytes) : nullptr;
}

namespace {

HookSlot<Image::NamedImageSource>& namedImageSource() {
    static HookSlot<Image::NamedImageSource> slot;
    return slot;
}

}  // namespace

Registration Image::setNamedImageSource(NamedImageSource source) { return namedImageSource().install(std::move(source)); }

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
    if (const NamedImageSource& source = namedImageSource().get())
        if (std::shared_ptr<Image> standIn = source(name)) return standIn;
    // By path: the resource directory can be changed (HOVRA_RESOURCES).
    // Never destroyed: the artwork loader's thread may still ask while the
    // process ends.
    static std::mutex& mutex = *new std::mutex;
    static auto& decoded = *new std::unordered_map<std::string, std::shared_ptr<Image>>;
    std::string path = Bundle::resourcePath(name);
    // Held through the decoding, so threads naming the same picture at once decode it only once.
    std::lock_guard lock(mutex);
    auto known = decoded.find(path);
    if (known != decoded.end()) return known->second;
    std::shared_ptr<Image> image = imageWithContentsOfFile(path);
    // A failure is not kept: the next call tries the file again.
    if (image) decoded.emplace(path, image);
    return image;
}

std::shared_ptr<Image> Image::scaledToSize(int width, int height) const {
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<uint8_t> scaled(size_t(width) * size_t(height) * 4);
    // A stride of 0 tells stb that the rows are packed without padding; 4 is the channels.
    stbir_resize_uint8(pixels_.data(), width_, height_, 0, scaled.data(), width, height, 0, 4);
    return std::make_shared<Image>(width, height, std::move(scaled));
}

std::string Image::description() const {
    return "<Image " + std::to_string(width_) + "x" + std::to_string(height_) + ">";
}

}  // namespace hv
