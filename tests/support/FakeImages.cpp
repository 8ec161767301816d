#include "tests/support/FakeImages.h"

#include <vector>

#include <zlib.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace hv::FakeImages {

namespace {

void append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

std::string littleEndian(uint32_t value, size_t width) {
    std::string bytes;
    for (size_t i = 0; i < width; ++i) bytes.push_back(char(value >> (8 * i) & 0xFF));
    return bytes;
}

void putBigEndian(std::string& bytes, size_t at, uint32_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) bytes[at + i] = char(value >> (8 * (width - 1 - i)) & 0xFF);
}

// A screen and one image of the bomb's size, two colours, a few codes.
std::string gifBomb() {
    std::string edge = littleEndian(kBombEdge, 2);
    return "GIF89a" + edge + edge + std::string("\x80\x00\x00", 3) + std::string("\x00\x00\x00\xff\xff\xff", 6) +
           "," + std::string(4, '\0') + edge + edge + std::string("\x00\x02\x02\x4c\x01\x00;", 7);
}

// The file header and the information header of 24-bit pixels, no pixels.
std::string bmpBomb() {
    return "BM" + littleEndian(54, 4) + littleEndian(0, 4) + littleEndian(54, 4) + littleEndian(40, 4) +
           littleEndian(kBombEdge, 4) + littleEndian(kBombEdge, 4) + littleEndian(1, 2) + littleEndian(24, 2) +
           std::string(24, '\0');
}

// A real small JPEG whose frame header (SOF0: length, precision, height,
// width) declares the bomb's size.
std::string jpegBomb() {
    std::string bytes = encode(FakeImageFormat::Jpeg, 8, 8, {200, 40, 40});
    size_t frame = bytes.find("\xff\xc0");
    putBigEndian(bytes, frame + 5, kBombEdge, 2);
    putBigEndian(bytes, frame + 7, kBombEdge, 2);
    return bytes;
}

// A real small PNG whose header chunk declares the bomb's size, its
// checksum (CRC-32 of the chunk's type and data) made anew, as an attacker
// would.
std::string pngBomb() {
    std::string bytes = encode(FakeImageFormat::Png, 1, 1, {40, 200, 40});
    putBigEndian(bytes, 16, kBombEdge, 4);
    putBigEndian(bytes, 20, kBombEdge, 4);
    putBigEndian(bytes, 29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17)), 4);
    return bytes;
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

std::string bomb(Bomb kind) {
    switch (kind) {
    case Bomb::Gif: return gifBomb();
    case Bomb::Bmp: return bmpBomb();
    case Bomb::Jpeg: return jpegBomb();
    case Bomb::Png: return pngBomb();
    }
    return {};
}

}  // namespace hv::FakeImages
