#include "Image.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "JpegSegments.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Storage/Bundle.h"
#include "Platform/Storage/FileSystem.h"

namespace {

// Blocks up to this size the decoder always gets (its own state).
constexpr size_t kSmallBlock = 1024 * 1024;
// The largest block the decoder may take on this thread now.
thread_local size_t largestBlock = kSmallBlock;

void* boundedMalloc(size_t size) { return size <= largestBlock ? malloc(size) : nullptr; }

void* boundedRealloc(void* block, size_t size) { return size <= largestBlock ? realloc(block, size) : nullptr; }

}  // namespace

#define STBI_MALLOC(size) boundedMalloc(size)
#define STBI_REALLOC(block, size) boundedRealloc(block, size)
#define STBI_FREE(block) free(block)
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
// The formats of artwork. stb's others (TGA above all) recognise their data
// so loosely that an error page or random bytes could pass as a picture.
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace hv {

namespace {

// What decoding may take in one block for a picture of that size given in
// that many bytes: its pixels at 16 bits a channel with a byte per row, or
// the bytes, each twice over (stb doubles a buffer that runs out). A PNG
// whose data inflates without end, or whose chunk declares more than is
// there, then fails instead of taking the memory.
size_t blockLimitFor(int width, int height, size_t byteCount) {
    size_t picture = size_t(width) * size_t(height) * 8 + size_t(height);
    return std::max({kSmallBlock, 2 * picture, 2 * byteCount});
}

// RGBA pixels of a picture whose size is known, or nullptr.
stbi_uc* decode(const std::vector<uint8_t>& bytes, int& width, int& height) {
    largestBlock = blockLimitFor(width, height, bytes.size());
    int channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 4);
    largestBlock = kSmallBlock;
    return decoded;
}

}  // namespace

Image::Image(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {}

std::shared_ptr<Image> Image::imageWithData(const std::vector<uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) return nullptr;
    if (!JpegSegments::huffmanTablesFit(bytes)) {
        HVLog("A JPEG image holds a Huffman table of more codes than a table has; it is not decoded");
        return nullptr;
    }
    int width = 0, height = 0, channels = 0;
    // A picture of no pixels (a GIF may declare one) is none.
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels) || width <= 0 ||
        height <= 0)
        return nullptr;
    if (width > kLargestEdge || height > kLargestEdge) {
        HVLog("An image of %d x %d pixels is larger than any shown; it is not decoded", width, height);
        return nullptr;
    }
    stbi_uc* decoded = decode(bytes, width, height);
    if (!decoded) return nullptr;
    std::vector<uint8_t> pixels(decoded, decoded + size_t(width) * size_t(height) * 4);
    stbi_image_free(decoded);
    return std::make_shared<Image>(width, height, std::move(pixels));
}

std::shared_ptr<Image> Image::imageWithData(const std::vector<uint8_t>& bytes, int largestEdge) {
    std::shared_ptr<Image> image = imageWithData(bytes);
    if (!image || (image->width_ <= largestEdge && image->height_ <= largestEdge)) return image;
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
    std::lock_guard lock(mutex);
    auto known = decoded.find(path);
    if (known != decoded.end()) return known->second;
    std::shared_ptr<Image> image = imageWithContentsOfFile(path);
    if (image) decoded.emplace(path, image);
    return image;
}

std::shared_ptr<Image> Image::scaledToSize(int width, int height) const {
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<uint8_t> scaled(size_t(width) * size_t(height) * 4);
    stbir_resize_uint8(pixels_.data(), width_, height_, 0, scaled.data(), width, height, 0, 4);
    return std::make_shared<Image>(width, height, std::move(scaled));
}

std::string Image::description() const {
    return "<Image " + std::to_string(width_) + "x" + std::to_string(height_) + ">";
}

}  // namespace hv
