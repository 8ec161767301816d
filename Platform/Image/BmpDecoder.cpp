#include "BmpDecoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdlib>

#include "DecodeLimits.h"
#include "Image.h"

namespace hv {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kColourMasks = 3;

uint32_t littleEndian(const std::vector<uint8_t>& bytes, size_t at, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) value |= uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

// What the information header says, in either of its layouts: the old one
// of 12 bytes (16-bit sizes) and the later ones (40 bytes and up, a height
// below zero for rows stored top down).
struct BmpHeader {
    uint32_t informationBytes = 0;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t planes = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t compression = kUncompressed;
    uint32_t paletteColours = 0;

    static BmpHeader read(const std::vector<uint8_t>& bytes) {
        BmpHeader header;
        header.informationBytes = littleEndian(bytes, kFileHeaderBytes, 4);
        if (header.informationBytes == 12) {
            header.width = littleEndian(bytes, 18, 2);
            header.height = littleEndian(bytes, 20, 2);
            header.planes = littleEndian(bytes, 22, 2);
            header.bitsPerPixel = littleEndian(bytes, 24, 2);
        } else if (bytes.size() >= kFileHeaderBytes + 40) {
            header.width = int32_t(littleEndian(bytes, 18, 4));
            header.height = std::abs(int64_t(int32_t(littleEndian(bytes, 22, 4))));
            header.planes = littleEndian(bytes, 26, 2);
            header.bitsPerPixel = littleEndian(bytes, 28, 2);
            header.compression = littleEndian(bytes, 30, 4);
            header.paletteColours = littleEndian(bytes, 46, 4);
        }
        return header;
    }

    // The layouts of the Windows and OS/2 versions stb and browsers read.
    bool knownLayout() const {
        return informationBytes == 12 || informationBytes == 40 || informationBytes == 56 || informationBytes == 108 ||
               informationBytes == 124;
    }

    bool decodedKind() const {
        bool depth = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
                     bitsPerPixel == 24 || bitsPerPixel == 32;
        bool coding = compression == kUncompressed ||
                      (compression == kColourMasks && (bitsPerPixel == 16 || bitsPerPixel == 32));
        bool palette = bitsPerPixel > 8 || paletteColours <= (1u << bitsPerPixel);
        return knownLayout() && planes == 1 && depth && coding && palette;
    }

    // Rows are padded to whole 32-bit words.
    uint64_t pixelBytes() const { return uint64_t((width * bitsPerPixel + 31) / 32 * 4) * uint64_t(height); }
};

// Sound, of a kind decoded, of a size within the limits, and whole: the
// pixels, wherever the file header places them, after the headers and
// inside the file.
bool soundAndWhole(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < kFileHeaderBytes + 12) return false;
    BmpHeader header = BmpHeader::read(bytes);
    if (!header.decodedKind() || !DecodeLimits::admitsSize(header.width, header.height)) return false;
    uint64_t pixelsOffset = littleEndian(bytes, 10, 4);
    return pixelsOffset >= kFileHeaderBytes + header.informationBytes &&
           pixelsOffset + header.pixelBytes() <= bytes.size();
}

// What the loader tells while it reads one picture.
struct BmpProgress {
    int rowsDone = 0;
};

// The loader tells each row as it fills it. Short of rows, it would still
// hand over its picture, the rows not reached never written.
void countBmpRows(GdkPixbufLoader*, int, int, int, int height, gpointer progress) {
    static_cast<BmpProgress*>(progress)->rowsDone += height;
}

struct LoaderRelease {
    void operator()(GdkPixbufLoader* loader) const { g_object_unref(loader); }
};

std::shared_ptr<Image> rgbaOf(GdkPixbuf* pixbuf) {
    int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* rows = gdk_pixbuf_read_pixels(pixbuf);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 255);
    for (int y = 0; y < height; ++y) {
        const guchar* from = rows + size_t(y) * size_t(stride);
        uint8_t* to = pixels.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, from += channels, to += 4) std::copy(from, from + channels, to);
    }
    return std::make_shared<Image>(width, height, std::move(pixels));
}

}  // namespace

bool BmpDecoder::recognises(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

std::shared_ptr<Image> BmpDecoder::decode(const std::vector<uint8_t>& bytes) {
    if (!soundAndWhole(bytes)) return nullptr;
    std::unique_ptr<GdkPixbufLoader, LoaderRelease> loader(gdk_pixbuf_loader_new_with_type("bmp", nullptr));
    if (!loader) return nullptr;
    BmpProgress progress;
    g_signal_connect(loader.get(), "area-updated", G_CALLBACK(countBmpRows), &progress);
    // Closed even after a failed write: the loader wants it before it goes.
    bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), nullptr);
    bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    if (!pixbuf || progress.rowsDone < gdk_pixbuf_get_height(pixbuf)) return nullptr;
    return rgbaOf(pixbuf);
}

}  // namespace hv
