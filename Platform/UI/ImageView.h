#pragma once

#include <memory>

#include "DrawableImage.h"
#include "View.h"

namespace hv {

// The platform's image view: one image drawn into the bounds as the content
// mode says.
class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = {});
    explicit ImageView(std::shared_ptr<DrawableImage> image);
    std::string className() const override { return "ImageView"; }

    const std::shared_ptr<DrawableImage>& image() const { return image_; }
    void setImage(std::shared_ptr<DrawableImage> image);
    Size sizeThatFits(Size size) const override { return image_ ? image_->size() : size; }
    bool drawsContent() const override { return image_ != nullptr; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    // Where an image of the size goes in the bounds under the content mode.
    static Rect placement(Size image, const Rect& bounds, ContentMode mode);

private:
    std::shared_ptr<DrawableImage> image_;
};

}  // namespace hv
