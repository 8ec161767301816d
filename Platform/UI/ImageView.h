#pragma once

#include <memory>

#include "DrawableImage.h"
#include "Highlightable.h"
#include "View.h"

namespace hv {

// The platform's image view: one image drawn into the bounds as the content
// mode says; while highlighted, its highlighted image when it has one.
class ImageView : public View, public Highlightable {
public:
    explicit ImageView(const Rect& frame = {});
    explicit ImageView(std::shared_ptr<DrawableImage> image);
    std::string className() const override { return "ImageView"; }

    const std::shared_ptr<DrawableImage>& image() const { return image_; }
    void setImage(std::shared_ptr<DrawableImage> image);
    const std::shared_ptr<DrawableImage>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<DrawableImage> image);
    bool isHighlighted() const override { return highlighted_; }
    void setHighlighted(bool highlighted) override;
    Size sizeThatFits(Size size) const override { return image_ ? image_->size() : size; }
    bool drawsContent() const override { return shownImage() != nullptr; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    // Where an image of the size goes in the bounds under the content mode.
    static Rect placement(Size image, const Rect& bounds, ContentMode mode);

private:
    const std::shared_ptr<DrawableImage>& shownImage() const;

    std::shared_ptr<DrawableImage> image_;
    std::shared_ptr<DrawableImage> highlightedImage_;
    bool highlighted_ = false;
};

}  // namespace hv
