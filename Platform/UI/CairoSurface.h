#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Color.h"

typedef struct _cairo_surface cairo_surface_t;

namespace hv {

class Image;

// Owns one cairo image surface of 32-bit premultiplied ARGB pixels: a view
// tree's rendering, a window's backing store, or an image made drawable.
class CairoSurface {
public:
    CairoSurface(int width, int height);
    // The image's pixels, premultiplied for cairo.
    explicit CairoSurface(const Image& image);
    ~CairoSurface();
    CairoSurface(const CairoSurface&) = delete;
    CairoSurface& operator=(const CairoSurface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_surface_t* handle() const { return surface_; }
    // The pixel at (x, y) unpremultiplied, components 0 to 1; clear outside.
    Color pixel(int x, int y) const;
    // The pixels of the rectangle (x, y, width, height) moved by (dx, dy)
    // within the surface, over what was there; both places inside it.
    void movePixels(int x, int y, int width, int height, int dx, int dy);
    // Whether both hold the same pixels.
    bool samePixels(const CairoSurface& other) const;
    bool writePNG(const std::string& path) const;
    // The pixels as PNG bytes; empty when they cannot be encoded.
    std::vector<uint8_t> pngData() const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
};

}  // namespace hv
