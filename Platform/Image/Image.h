#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/Value.h"

namespace hv {

// A decoded bitmap (the platform's image): 8-bit RGBA pixels, row by row.
// Made from encoded bytes (JPEG, PNG, GIF, BMP; a GIF's first frame), which
// may come from anyone on the network, by decoders made for such input:
// libjpeg-turbo, libpng, giflib and GdkPixbuf's BMP loader. Any thread: an
// image does not change once made.
class Image final : public Object {
public:
    // The widest and highest picture decoded: no screen shows one larger,
    // and a picture may declare a huge size in a few bytes (a decompression
    // bomb), so a larger one is refused before any pixel is made.
    static constexpr int kLargestEdge = 4096;

    // nullptr when the bytes are no image of those formats (an HTML error
    // page, a GIF of no pixels), a damaged one or one cut short (never a
    // picture partly made up), or declare more than kLargestEdge pixels
    // either way (told in the log; judged from the header, before any pixel
    // is made, so decoding takes memory in proportion to the pixels).
    static std::shared_ptr<Image> imageWithData(const std::vector<uint8_t>& bytes);
    // The same, scaled down to fit in largestEdge x largestEdge (its shape
    // kept) when it is larger.
    static std::shared_ptr<Image> imageWithData(const std::vector<uint8_t>& bytes, int largestEdge);
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);
    // A picture of the program's resources ("cover75.png"), decoded once and
    // then shared by every caller that names it; nullptr when there is none.
    static std::shared_ptr<Image> imageNamed(const std::string& name);
    // Pictures that stand in for some of those names (the desktop's icons,
    // from the toolkit above): asked first, a nullptr answer leaving the name
    // to the resources. Installed at start-up, before any picture is named.
    using NamedImageSource = std::function<std::shared_ptr<Image>(const std::string& name)>;
    [[nodiscard]] static Registration setNamedImageSource(NamedImageSource source);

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
