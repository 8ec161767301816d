#include "PngDecoder.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "DecodeLimits.h"
#include "Image.h"

namespace hv {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// libpng's own prints the message to stderr before it jumps back to the
// setjmp of png_jmpbuf.
[[noreturn]] void refusePng(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void ignorePngWarning(png_structp, png_const_charp) {}

// One picture's decoding: libpng's state, the bytes it reads, and the pixels
// made.
struct PngDecoding {
    const std::vector<uint8_t>& bytes;
    size_t read = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    explicit PngDecoding(const std::vector<uint8_t>& encoded) : bytes(encoded) {}
    PngDecoding(const PngDecoding&) = delete;
    PngDecoding& operator=(const PngDecoding&) = delete;
    ~PngDecoding() { png_destroy_read_struct(&png, &info, nullptr); }
};

// The bytes run out: the picture was cut short.
void readPngBytes(png_structp png, png_bytep into, size_t count) {
    auto& decoding = *static_cast<PngDecoding*>(png_get_io_ptr(png));
    if (count > decoding.bytes.size() - decoding.read) png_error(png, "cut short");
    std::memcpy(into, decoding.bytes.data() + decoding.read, count);
    decoding.read += count;
}

// libpng's transformations make every kind of PNG 8-bit RGBA: a palette's
// colours and a transparent colour expanded, grey made RGB, opaque alpha
// added. Answers the number of passes the rows come in: an interlaced
// picture's passes each add pixels to the rows the previous ones filled.
int askForRgba(png_structp png, png_infop info) {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return passes;
}

// A refusal jumps back to the setjmp below, past libpng's frames and the
// callbacks above, none of which holds an object to destroy; what outlives
// it is in `decoding`, outside this function.
bool readPng(PngDecoding& decoding) {
    png_structp png = decoding.png;
    png_infop info = decoding.info;
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &decoding, readPngBytes);
    // Text, colour profiles and the rest are never read: less of libpng
    // meets the bytes, and none of them changes what is shown here.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    decoding.width = png_get_image_width(png, info);
    decoding.height = png_get_image_height(png, info);
    if (!DecodeLimits::admitsSize(decoding.width, decoding.height)) return false;
    int passes = askForRgba(png, info);
    size_t rowBytes = size_t(decoding.width) * 4;
    if (png_get_rowbytes(png, info) != rowBytes) return false;
    decoding.pixels.resize(rowBytes * decoding.height);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < decoding.height; ++y)
            png_read_row(png, decoding.pixels.data() + y * rowBytes, nullptr);
    // The rest up to the end chunk: the last data chunk's checksum, and a
    // picture cut short before it refused.
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool PngDecoder::recognises(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= sizeof(kSignature) &&
           std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
}

std::shared_ptr<Image> PngDecoder::decode(const std::vector<uint8_t>& bytes) {
    PngDecoding decoding(bytes);
    decoding.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, refusePng, ignorePngWarning);
    if (!decoding.png) return nullptr;
    decoding.info = png_create_info_struct(decoding.png);
    if (!decoding.info || !readPng(decoding)) return nullptr;
    return std::make_shared<Image>(int(decoding.width), int(decoding.height), std::move(decoding.pixels));
}

}  // namespace hv
