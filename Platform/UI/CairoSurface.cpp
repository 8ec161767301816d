/*
 * Wraps a cairo image surface and reads or writes its pixel memory directly, next to whatever
 * cairo itself draws there. Direct access follows one order: flush, so that pending drawing
 * reaches the memory, then read or write, then mark what was written as dirty so that cairo drops
 * anything it cached. The PNG functions leave the encoding to cairo.
 */
#include "CairoSurface.h"

#include <cairo.h>

#include <cstring>

#include "Platform/Image/Image.h"

namespace hv {

CairoSurface::CairoSurface(int width, int height)
    : width_(width), height_(height), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {}

CairoSurface::CairoSurface(const Image& image) : CairoSurface(image.width(), image.height()) {
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    // The source is read as tightly packed RGBA bytes, so one pointer runs on across rows, while
    // the destination steps by cairo's stride.
    const uint8_t* rgba = image.pixels().data();
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x, rgba += 4) {
            uint32_t a = rgba[3];
            // Adding 127 before the division rounds to the nearest value: 200 at alpha 128 gives
            // (25600 + 127) / 255 = 100. Colour can never exceed alpha, as cairo's premultiplied
            // format requires.
            auto premultiply = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = a << 24 | premultiply(rgba[0]) << 16 | premultiply(rgba[1]) << 8 | premultiply(rgba[2]);
        }
    }
    cairo_surface_mark_dirty(surface_);
}

CairoSurface::~CairoSurface() { cairo_surface_destroy(surface_); }

Color CairoSurface::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    uint32_t argb = reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface_))[x];
    double a = (argb >> 24) / 255.0;
    // A fully transparent pixel has no colour to recover, and dividing by its alpha would be a
    // division by zero.
    if (a == 0) return Color::clear();
    auto component = [&](int shift) { return ((argb >> shift) & 0xff) / 255.0 / a; };
    return {component(16), component(8), component(0), a};
}

// Row by row, starting at the side the rows move towards, so that no row
// is overwritten before it has moved.
void CairoSurface::movePixels(int x, int y, int width, int height, int dx, int dy) {
    if (width <= 0 || height <= 0) return;
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    size_t bytes = size_t(width) * 4;
    for (int i = 0; i < height; ++i) {
        // Moving rows 0 to 2 down by one copies 2 to 3, 1 to 2, then 0 to 1. Within a row, memmove
        // copes with the overlap of a purely sideways move.
        int row = dy > 0 ? y + height - 1 - i : y + i;
        std::memmove(data + (row + dy) * stride + (x + dx) * 4, data + row * stride + x * 4, bytes);
    }
    cairo_surface_mark_dirty_rectangle(surface_, x + dx, y + dy, width, height);
}

bool CairoSurface::samePixels(const CairoSurface& other) const {
    if (width_ != other.width_ || height_ != other.height_) return false;
    cairo_surface_flush(surface_);
    cairo_surface_flush(other.surface_);
    // Equal widths in the same format have equal strides, so one stride serves both buffers.
    int stride = cairo_image_surface_get_stride(surface_);
    return std::memcmp(cairo_image_surface_get_data(surface_), cairo_image_surface_get_data(other.surface_),
                       size_t(stride) * height_) == 0;
}

bool CairoSurface::writePNG(const std::string& path) const {
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::vector<uint8_t> CairoSurface::pngData() const {
    std::vector<uint8_t> bytes;
    // Cairo may hand over the PNG in several pieces, so each is appended; a failure midway
    // discards the pieces already collected.
    auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface_, append, &bytes) != CAIRO_STATUS_SUCCESS) bytes.clear();
    return bytes;
}

}  // namespace hv
