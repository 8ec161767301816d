/*
 * Draws one of two images, plain or highlighted, inside the view's bounds. The setters ask for a
 * redraw only where the picture shown could change, and drawing then picks the image through
 * shownImage() and its rectangle through placement(). The view takes no touches unless a caller
 * turns interaction on again.
 */
#include "ImageView.h"

#include <algorithm>

#include "GraphicsContext.h"

namespace hv {

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

// The frame takes the image's size at the origin, or is empty for null; setImage() later leaves
// the frame alone.
ImageView::ImageView(std::shared_ptr<DrawableImage> image)
    : ImageView(image ? Rect{{0, 0}, image->size()} : Rect{}) {
    image_ = std::move(image);
}

void ImageView::setImage(std::shared_ptr<DrawableImage> image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<DrawableImage> image) {
    highlightedImage_ = std::move(image);
    if (highlighted_) setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    // Without a highlighted image shownImage() gives image_ in both states, so nothing needs
    // redrawing.
    if (highlightedImage_) setNeedsDisplay();
}

const std::shared_ptr<DrawableImage>& ImageView::shownImage() const {
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

Rect ImageView::placement(Size image, const Rect& b, ContentMode mode) {
    if (image.width <= 0 || image.height <= 0) return b;
    // A 200x100 image in 100x100 bounds has sx 0.5 and sy 1: fit gives 100x50 at y 25, fill
    // 200x100 at x -50.
    double sx = b.width() / image.width, sy = b.height() / image.height;
    auto centred = [&](double scale) {
        Size s{image.width * scale, image.height * scale};
        return Rect{b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height};
    };
    switch (mode) {
        case ContentMode::ScaleAspectFit: return centred(std::min(sx, sy));
        case ContentMode::ScaleAspectFill: return centred(std::max(sx, sy));
        case ContentMode::Center: return centred(1);
        case ContentMode::Top: return {b.midX() - image.width / 2, b.minY(), image.width, image.height};
        case ContentMode::Bottom: return {b.midX() - image.width / 2, b.maxY() - image.height, image.width, image.height};
        case ContentMode::Left: return {b.minX(), b.midY() - image.height / 2, image.width, image.height};
        case ContentMode::Right: return {b.maxX() - image.width, b.midY() - image.height / 2, image.width, image.height};
        default: return b;
    }
}

// Needs an image to show, which drawsContent() tells. The clip cuts what fill or an unscaled mode
// places outside the bounds.
void ImageView::drawRect(GraphicsContext& context, const Rect&) {
    const DrawableImage& image = *shownImage();
    context.clipToRect(bounds());
    // An image with caps fills the bounds whatever the content mode.
    Rect where = image.leftCapWidth() || image.topCapHeight() ? bounds() : placement(image.size(), bounds(), contentMode());
    context.drawImage(image, where);
}

}  // namespace hv
