#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace hv {

// A decoded bitmap (the platform's image): 8-bit RGBA pixels, row by row.
// Made from encoded bytes (JPEG, PNG, GIF, BMP, ...) through stb_image. Any
// thread: an image does not change once made.
class Image final : public Object {
public:
    // nullptr when the bytes are no image.
    static std::shared_ptr<Image> imageWithData(const std::vector<uint8_t>& bytes);
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);

    Image(int width, int height, std::vector<uint8_t> rgba);
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // A copy scaled to the given size.
    std::shared_ptr<Image> scaledToSize(int width, int height) const;
    std::string description() const override;

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

}  // namespace hv
