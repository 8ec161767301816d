#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/Log.h"
#include "Platform/Image/Image.h"
#include "tests/support/TestData.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOVRA_BLOCKS_OF_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HOVRA_BLOCKS_OF_ASAN 1
#endif
#ifdef HOVRA_BLOCKS_OF_ASAN
#include <sanitizer/allocator_interface.h>
#endif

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

// The fixtures are small pictures of known colours, in the formats artwork
// comes in and the kinds of each that take a path of their own through the
// decoders: scans, colour models, palettes, interlacing, a frame smaller than
// its screen.
TEST(ImageTest, DecodesEachKindOfPicture) {
    struct Case {
        const char* file;
        int width, height;
        int x, y;
        Rgba expected;
        int tolerance;  // JPEG is lossy
    };
    const Rgba transparent{0, 0, 0, 0};
    const Case cases[] = {
        {"image-4x2.png", 4, 2, 1, 0, {0, 255, 0, 255}, 0},
        {"image-4x2.png", 4, 2, 3, 1, {255, 0, 0, 128}, 0},
        // Two bits a pixel; a transparency chunk makes blue half transparent.
        {"image-4x2-palette.png", 4, 2, 2, 0, {0, 0, 255, 128}, 0},
        {"image-4x2-palette.png", 4, 2, 0, 1, {255, 255, 255, 255}, 0},
        // Interlaced in seven passes, 16 bits a channel: quadrants red, green,
        // blue, white.
        {"image-8x8-interlaced.png", 8, 8, 3, 0, {255, 0, 0, 255}, 0},
        {"image-8x8-interlaced.png", 8, 8, 5, 1, {0, 255, 0, 255}, 0},
        {"image-8x8-interlaced.png", 8, 8, 2, 6, {0, 0, 255, 255}, 0},
        {"image-8x8-interlaced.png", 8, 8, 7, 7, {255, 255, 255, 255}, 0},
        {"image-4x2.gif", 4, 2, 2, 0, {0, 0, 255, 255}, 0},
        {"image-4x2.gif", 4, 2, 0, 1, {255, 255, 255, 255}, 0},
        // An 8 x 6 screen and an interlaced 4 x 4 frame at (2, 1) whose row y
        // holds the colours (x + y) % 4 of red, green, blue and transparent.
        {"image-8x6-frame.gif", 8, 6, 1, 1, transparent, 0},
        {"image-8x6-frame.gif", 8, 6, 2, 1, {255, 0, 0, 255}, 0},
        {"image-8x6-frame.gif", 8, 6, 3, 2, {0, 0, 255, 255}, 0},
        {"image-8x6-frame.gif", 8, 6, 3, 3, transparent, 0},
        {"image-8x6-frame.gif", 8, 6, 5, 4, {0, 0, 255, 255}, 0},
        {"image-8x6-frame.gif", 8, 6, 4, 5, transparent, 0},
        {"image-16x8.jpg", 16, 8, 2, 4, {255, 0, 0, 255}, 12},
        {"image-16x8.jpg", 16, 8, 13, 4, {0, 0, 255, 255}, 12},
        {"image-16x8-progressive.jpg", 16, 8, 1, 7, {255, 0, 0, 255}, 4},
        {"image-16x8-progressive.jpg", 16, 8, 14, 0, {0, 0, 255, 255}, 4},
        {"image-16x8-grey.jpg", 16, 8, 3, 3, {64, 64, 64, 255}, 4},
        {"image-16x8-grey.jpg", 16, 8, 12, 3, {192, 192, 192, 255}, 4},
        // Inks as Adobe's programs write them, inverted.
        {"image-16x8-cmyk.jpg", 16, 8, 3, 3, {255, 0, 0, 255}, 4},
        {"image-16x8-cmyk.jpg", 16, 8, 12, 3, {0, 0, 255, 255}, 4},
        {"image-4x2.bmp", 4, 2, 1, 0, {0, 255, 0, 255}, 0},
        {"image-4x2.bmp", 4, 2, 0, 1, {255, 255, 255, 255}, 0},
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

std::vector<uint8_t> firstBytes(const std::vector<uint8_t>& bytes, size_t count) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(std::min(count, bytes.size())));
}

// Where the marker (text or bytes such as "\xff\xda") first starts from
// that offset on; the size when nowhere.
size_t offsetOf(const std::vector<uint8_t>& bytes, const std::string& marker, size_t from = 0) {
    const std::vector<uint8_t> sought = bytesOf(marker);
    auto start = bytes.begin() + long(std::min(from, bytes.size()));
    auto found = std::search(start, bytes.end(), sought.begin(), sought.end());
    return size_t(found - bytes.begin());
}

// The progressive fixture with its last scan repeated until the picture
// holds 110 scans: each one more pass of the decoder over every block.
std::vector<uint8_t> jpegOfManyScans() {
    std::vector<uint8_t> jpeg = imageFixture("image-16x8-progressive.jpg");
    size_t lastScan = jpeg.size();
    for (size_t at = 0; at + 1 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA) lastScan = at;
    if (lastScan == jpeg.size()) return {};
    std::vector<uint8_t> scan(jpeg.begin() + long(lastScan), jpeg.end() - 2);
    for (int copy = 0; copy < 100; ++copy) jpeg.insert(jpeg.end() - 2, scan.begin(), scan.end());
    return jpeg;
}

// The fixture PNG with a byte of its pixel data changed: the chunk's
// checksum no longer matches.
std::vector<uint8_t> pngWithDamagedData() {
    std::vector<uint8_t> png = imageFixture("image-4x2.png");
    size_t data = offsetOf(png, "IDAT") + 10;
    if (data < png.size()) png[data] ^= 0x55;
    return png;
}

// What a server may send where artwork was asked for: an error page, nothing,
// a download cut short, text, or a picture damaged by accident or on
// purpose. Nothing of it reaches stderr: the decoders' own messages would
// come once a picture.
TEST(ImageTest, RefusesBytesThatAreNoImage) {
    const std::vector<uint8_t> png = imageFixture("image-4x2.png");
    const std::vector<uint8_t> jpeg = imageFixture("image-16x8.jpg");
    const std::vector<uint8_t> progressive = imageFixture("image-16x8-progressive.jpg");
    const std::vector<uint8_t> gif = imageFixture("image-4x2.gif");
    const std::vector<uint8_t> bmp = imageFixture("image-4x2.bmp");
    const std::vector<uint8_t> overfullJpeg = jpegWithOverfullHuffmanTable();
    const std::vector<uint8_t> manyScans = jpegOfManyScans();
    for (const auto* fixture : {&png, &jpeg, &progressive, &gif, &bmp, &overfullJpeg, &manyScans})
        ASSERT_FALSE(fixture->empty());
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
        {"PNG signature only", firstBytes(png, 8)},
        {"PNG cut in its header", firstBytes(png, 20)},
        {"PNG cut in its pixels", std::vector<uint8_t>(png.begin(), png.end() - 30)},
        {"PNG without its last byte", std::vector<uint8_t>(png.begin(), png.end() - 13)},
        {"PNG whose pixel data is damaged", pngWithDamagedData()},
        {"zero bytes", std::vector<uint8_t>(512, 0)},
        {"JPEG whose Huffman table counts more codes than it holds", overfullJpeg},
        {"the same behind a fill byte", withFillByte(overfullJpeg)},
        // Found by fuzzing: damaged tables that ran stb's bit buffer dry, so
        // that it shifted by more than the buffer's width.
        {"JPEG whose tables are damaged", imageFixture("jpeg-damaged-tables.jpg")},
        {"JPEG cut in its scan", firstBytes(jpeg, offsetOf(jpeg, "\xff\xda") + 18)},
        {"JPEG without its end marker", firstBytes(jpeg, jpeg.size() - 2)},
        {"progressive JPEG cut in a scan", firstBytes(progressive, progressive.size() / 2)},
        // After the first scan, all there is of every block is its average.
        {"progressive JPEG cut between two scans",
         firstBytes(progressive, offsetOf(progressive, "\xff\xda", offsetOf(progressive, "\xff\xda") + 2))},
        {"JPEG of more scans than any encoder writes", manyScans},
        // TGA has no signature: 18 bytes of header-like junk would pass as one.
        {"TGA", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 10, 20, 30}},
        // A screen 516 wide and 0 high, and a frame of no size.
        {"GIF of no pixels", {'G',  'I',  'F',  '8',  '9',  'a',  0x04, 0x02, 0x00, 0x00, 0x81, 0x00, 0x00, 0x00, 0xff,
                              0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x2c, 0x00, 0x00, 0x00, 0x00,
                              0x00, 0x00, 0x00, 0x00, 0x77, 0x02, 0x05, 0x44, 0x34, 0x23, 0x01, 0x05, 0x00, 0x3b}},
        {"GIF cut in its frame", std::vector<uint8_t>(gif.begin(), gif.end() - 5)},
        {"BMP cut in its rows", std::vector<uint8_t>(bmp.begin(), bmp.end() - 6)},
    };
    LogCapture quiet;
    testing::internal::CaptureStderr();
    for (const auto& c : cases) EXPECT_EQ(Image::imageWithData(c.bytes), nullptr) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The largest block the heap gave out since the last reset, from any
// thread. AddressSanitizer's heap (the tests' build) tells of every block;
// elsewhere nothing is seen and the largest stays 0.
class LargestBlock {
public:
    static void reset() {
        static const bool installed = install();
        (void)installed;
        largest().store(0);
    }
    static size_t sinceReset() { return largest().load(); }

private:
    static std::atomic<size_t>& largest() {
        static std::atomic<size_t> size{0};
        return size;
    }
    static void noteBlock(const volatile void*, size_t size) {
        size_t known = largest().load();
        while (size > known && !largest().compare_exchange_weak(known, size)) {
        }
    }
    static void noteFree(const volatile void*) {}
    static bool install() {
#ifdef HOVRA_BLOCKS_OF_ASAN
        return __sanitizer_install_malloc_and_free_hooks(noteBlock, noteFree) != 0;
#else
        return false;
#endif
    }
};

void putLittleEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

void putBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) bytes[at + i] = uint8_t(value >> (8 * (width - 1 - i)));
}

// The fixtures, each declaring 16384 x 16384 pixels in its header: a
// decoder that believed it would take a gigabyte or more.
constexpr uint32_t kBombEdge = 16384;

std::vector<uint8_t> jpegBomb() {
    std::vector<uint8_t> jpeg = imageFixture("image-16x8.jpg");
    size_t frame = offsetOf(jpeg, "\xff\xc0");
    if (frame + 9 > jpeg.size()) return {};
    putBigEndian(jpeg, frame + 5, kBombEdge, 2);
    putBigEndian(jpeg, frame + 7, kBombEdge, 2);
    return jpeg;
}

// The header chunk's checksum made anew, as an attacker would.
std::vector<uint8_t> pngBomb() {
    std::vector<uint8_t> png = imageFixture("image-4x2.png");
    if (png.size() < 33) return {};
    putBigEndian(png, 16, kBombEdge, 4);
    putBigEndian(png, 20, kBombEdge, 4);
    putBigEndian(png, 29, uint32_t(crc32(0, png.data() + 12, 17)), 4);
    return png;
}

// The screen's size at 6, the first frame's 5 bytes into its descriptor.
std::vector<uint8_t> gifBomb(bool screen, bool frame) {
    std::vector<uint8_t> gif = imageFixture("image-4x2.gif");
    size_t descriptor = offsetOf(gif, ",");
    if (descriptor + 9 > gif.size()) return {};
    for (size_t at : {screen ? size_t(6) : 0, frame ? descriptor + 5 : 0}) {
        if (at == 0) continue;
        putLittleEndian(gif, at, kBombEdge, 2);
        putLittleEndian(gif, at + 2, kBombEdge, 2);
    }
    return gif;
}

std::vector<uint8_t> bmpBomb() {
    std::vector<uint8_t> bmp = imageFixture("image-4x2.bmp");
    putLittleEndian(bmp, 18, kBombEdge, 4);
    putLittleEndian(bmp, 22, kBombEdge, 4);
    return bmp;
}

// The fixture BMP declaring its pixels four gigabytes into the file.
std::vector<uint8_t> bmpOfFarPixels() {
    std::vector<uint8_t> bmp = imageFixture("image-4x2.bmp");
    putLittleEndian(bmp, 10, 0xF0000000, 4);
    return bmp;
}

// The fixture BMP made 8 bits a pixel with a palette of 0xFFFFFFFF colours
// (found by fuzzing: a signed reader takes it for -1, no more than 256, and
// makes room for four gigabytes of palette).
std::vector<uint8_t> bmpOfEndlessPalette() {
    std::vector<uint8_t> bmp = imageFixture("image-4x2.bmp");
    putLittleEndian(bmp, 28, 8, 2);
    putLittleEndian(bmp, 46, 0xFFFFFFFF, 4);
    return bmp;
}

// A few bytes that declare a huge picture (a decompression bomb) are
// refused from the header, told in one line, before any block in proportion
// to what they declare is taken.
TEST(ImageTest, PicturesDeclaringMoreThanTheLimitsAreRefusedBeforeDecoding) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* told;  // nullptr: refused without a word
    };
    const Case cases[] = {
        {"JPEG", jpegBomb(), "An image of 16384 x 16384 pixels is larger than any shown; it is not decoded"},
        {"PNG", pngBomb(), "16384 x 16384"},
        {"GIF", gifBomb(true, true), "16384 x 16384"},
        // A decoder that took the screen's size for the picture's would
        // make the frame's pixels as declared.
        {"GIF frame on a screen of 4 x 2", gifBomb(false, true), "16384 x 16384"},
        {"BMP", bmpBomb(), "16384 x 16384"},
        {"BMP whose pixels lie beyond its end", bmpOfFarPixels(), nullptr},
        {"BMP of a palette of four billion colours", bmpOfEndlessPalette(), nullptr},
    };
    constexpr size_t kSmallBlock = 1024 * 1024;
    for (const auto& c : cases) {
        LogCapture log;
        LargestBlock::reset();
        EXPECT_EQ(Image::imageWithData(c.bytes), nullptr) << c.what;
        EXPECT_LT(LargestBlock::sinceReset(), kSmallBlock) << c.what;
        EXPECT_EQ(log.count(c.told ? c.told : "pixels"), c.told ? 1u : 0u) << c.what;
    }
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
