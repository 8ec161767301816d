#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Image/Image.h"
#include "tests/support/TestData.h"

namespace hv {
namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> imageFixture(const std::string& name) { return bytesOf(readTestData("images/" + name).value_or("")); }

struct Rgba {
    int r, g, b, a;
};

Rgba pixelAt(const Image& image, int x, int y) {
    const uint8_t* p = image.pixels().data() + (size_t(y) * size_t(image.width()) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The fixtures are small pictures of known colours, one per format artwork comes in.
TEST(ImageTest, DecodesPngJpegAndGif) {
    struct Case {
        const char* file;
        int width, height;
        int x, y;
        Rgba expected;
        int tolerance;  // JPEG is lossy
    };
    const Case cases[] = {
        {"image-4x2.png", 4, 2, 1, 0, {0, 255, 0, 255}, 0},
        {"image-4x2.png", 4, 2, 3, 1, {255, 0, 0, 128}, 0},
        {"image-4x2.gif", 4, 2, 2, 0, {0, 0, 255, 255}, 0},
        {"image-4x2.gif", 4, 2, 0, 1, {255, 255, 255, 255}, 0},
        {"image-16x8.jpg", 16, 8, 2, 4, {255, 0, 0, 255}, 12},
        {"image-16x8.jpg", 16, 8, 13, 4, {0, 0, 255, 255}, 12},
    };
    for (const auto& c : cases) {
        auto image = Image::imageWithData(imageFixture(c.file));
        ASSERT_NE(image, nullptr) << c.file;
        EXPECT_EQ(image->width(), c.width) << c.file;
        EXPECT_EQ(image->height(), c.height) << c.file;
        ASSERT_EQ(image->pixels().size(), size_t(c.width) * size_t(c.height) * 4) << c.file;
        Rgba pixel = pixelAt(*image, c.x, c.y);
        EXPECT_LE(std::abs(pixel.r - c.expected.r), c.tolerance) << c.file << " " << c.x << "," << c.y;
        EXPECT_LE(std::abs(pixel.g - c.expected.g), c.tolerance) << c.file << " " << c.x << "," << c.y;
        EXPECT_LE(std::abs(pixel.b - c.expected.b), c.tolerance) << c.file << " " << c.x << "," << c.y;
        EXPECT_EQ(pixel.a, c.expected.a) << c.file << " " << c.x << "," << c.y;
    }
}

// Scaled down as a cover is kept, its shape kept; a smaller one stays as it is.
TEST(ImageTest, APictureLargerThanTheEdgeGivenIsScaledDownToFitIt) {
    auto wide = Image::imageWithData(imageFixture("image-16x8.jpg"), 4);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->width(), 4);
    EXPECT_EQ(wide->height(), 2);
    auto small = Image::imageWithData(imageFixture("image-4x2.png"), 4);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->pixels(), Image::imageWithData(imageFixture("image-4x2.png"))->pixels());
}

// The fixture JPEG with its first Huffman table counting 272 codes, more
// than the 256 a table holds (the decoder would write past the table).
std::vector<uint8_t> jpegWithOverfullHuffmanTable() {
    std::vector<uint8_t> jpeg = imageFixture("image-16x8.jpg");
    for (size_t at = 0; at + 21 < jpeg.size(); ++at) {
        if (jpeg[at] != 0xFF || jpeg[at + 1] != 0xC4) continue;
        std::fill_n(jpeg.begin() + long(at) + 5, 16, uint8_t(17));
        return jpeg;
    }
    return {};
}

// The bytes behind a 0xFF, which a JPEG decoder takes as fill before the
// start-of-image marker.
std::vector<uint8_t> withFillByte(std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), 0xFF);
    return bytes;
}

// What a server may send where artwork was asked for: an error page, nothing,
// a download cut short, or text.
TEST(ImageTest, RefusesBytesThatAreNoImage) {
    const std::vector<uint8_t> png = imageFixture("image-4x2.png");
    ASSERT_FALSE(png.empty());
    const std::vector<uint8_t> overfullJpeg = jpegWithOverfullHuffmanTable();
    ASSERT_FALSE(overfullJpeg.empty());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"HTML page", bytesOf("<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>"
                              "<body><h1>Not Found</h1></body></html>\n")},
        {"bare HTML", bytesOf("<html><body>File not found</body></html>")},
        {"JSON", bytesOf(R"({"error":"no artwork"})")},
        {"PNG signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"PNG cut in its header", std::vector<uint8_t>(png.begin(), png.begin() + 20)},
        {"PNG cut in its pixels", std::vector<uint8_t>(png.begin(), png.end() - 30)},
        {"PNG without its last byte", std::vector<uint8_t>(png.begin(), png.end() - 13)},
        {"zero bytes", std::vector<uint8_t>(512, 0)},
        {"JPEG whose Huffman table counts more codes than it holds", overfullJpeg},
        {"the same behind a fill byte", withFillByte(overfullJpeg)},
        // TGA has no signature: 18 bytes of header-like junk would pass as one.
        {"TGA", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 10, 20, 30}},
        // A screen 516 wide and 0 high, and a frame of no size.
        {"GIF of no pixels", {'G',  'I',  'F',  '8',  '9',  'a',  0x04, 0x02, 0x00, 0x00, 0x81, 0x00, 0x00, 0x00, 0xff,
                              0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x2c, 0x00, 0x00, 0x00, 0x00,
                              0x00, 0x00, 0x00, 0x00, 0x77, 0x02, 0x05, 0x44, 0x34, 0x23, 0x01, 0x05, 0x00, 0x3b}},
    };
    for (const auto& c : cases) EXPECT_EQ(Image::imageWithData(c.bytes), nullptr) << c.what;
}

TEST(ImageTest, NamedImagesComeFromTheResourcesDecodedOnce) {
    struct Case {
        const char* name;
        int size;
    };
    const Case cases[] = {{"cover75.png", 75}, {"radio75.png", 75}, {"ostrelMissing.png", 150}};
    for (const auto& c : cases) {
        auto image = Image::imageNamed(c.name);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->width(), c.size) << c.name;
        EXPECT_EQ(image->height(), c.size) << c.name;
        EXPECT_EQ(Image::imageNamed(c.name), image) << c.name;
    }
    EXPECT_EQ(Image::imageNamed("noSuchImage.png"), nullptr);
    EXPECT_EQ(Image::imageNamed("strings.txt"), nullptr);
}

TEST(ImageTest, ThreadsNamingOneImageShareIt) {
    std::vector<std::shared_ptr<Image>> found(8);
    std::vector<std::thread> threads;
    for (auto& image : found) threads.emplace_back([&image] { image = Image::imageNamed("radio75.png"); });
    for (auto& thread : threads) thread.join();
    ASSERT_NE(found.front(), nullptr);
    for (const auto& image : found) EXPECT_EQ(image, found.front());
}

}  // namespace
}  // namespace hv
