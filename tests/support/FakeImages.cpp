#include "tests/support/FakeImages.h"

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace hv::FakeImages {

namespace {

void append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

}  // namespace

std::string encode(FakeImageFormat format, int width, int height, Color color) {
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(width) * size_t(height) * 3);
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), color.begin(), color.end());
    std::string bytes;
    if (format == FakeImageFormat::Png) {
        stbi_write_png_to_func(append, &bytes, width, height, 3, pixels.data(), width * 3);
    } else {
        stbi_write_jpg_to_func(append, &bytes, width, height, 3, pixels.data(), 90);
    }
    return bytes;
}

Color colorOf(const std::string& name) {
    // FNV-1a: any small change of the name moves every channel.
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return {uint8_t(32 + hash % 192), uint8_t(32 + (hash >> 8) % 192), uint8_t(32 + (hash >> 16) % 192)};
}

std::string contentType(FakeImageFormat format) { return format == FakeImageFormat::Png ? "image/png" : "image/jpeg"; }

}  // namespace hv::FakeImages
