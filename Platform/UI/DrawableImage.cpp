/*
 * Wraps either an image or a surface already drawn, and reports its size as pixels divided by the
 * scale. An image's Cairo surface is made when first asked for and then kept.
 */
#include "DrawableImage.h"

#include "CairoSurface.h"
#include "Platform/Image/Image.h"

namespace hv {

DrawableImage::DrawableImage(std::shared_ptr<const Image> image, double scale) : image_(std::move(image)), scale_(scale) {}

DrawableImage::DrawableImage(std::shared_ptr<CairoSurface> drawn, double scale)
    : scale_(scale), surface_(std::move(drawn)) {}

DrawableImage::~DrawableImage() = default;

std::shared_ptr<DrawableImage> DrawableImage::imageNamed(const std::string& name) {
    auto image = Image::imageNamed(name);
    return image ? std::make_shared<DrawableImage>(image) : nullptr;
}

std::shared_ptr<DrawableImage> DrawableImage::stretchableImage(int leftCapWidth, int topCapHeight) const {
    auto stretched = std::make_shared<DrawableImage>(image_, scale_);
    stretched->leftCapWidth_ = leftCapWidth;
    stretched->topCapHeight_ = topCapHeight;
    // Shares a surface that exists already; otherwise the copy and this object each make their own
    // from the shared image.
    stretched->surface_ = surface_;
    return stretched;
}

// An object made from a drawn surface has no image, so the surface gives the pixels.
int DrawableImage::pixelWidth() const { return image_ ? image_->width() : surface_->width(); }
int DrawableImage::pixelHeight() const { return image_ ? image_->height() : surface_->height(); }

// 200 pixels at a scale of 2 give a width of 100.
Size DrawableImage::size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }

const CairoSurface& DrawableImage::surface() const {
    if (!surface_) surface_ = std::make_shared<CairoSurface>(*image_);
    return *surface_;
}

}  // namespace hv
