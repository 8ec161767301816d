#pragma once

#include <memory>

#include "Platform/UI/Control.h"
#include "Platform/UI/ImageView.h"

namespace hv {

// A control that shows one image and can be tapped (artwork in the cells,
// the artwork view and the now-playing views). Its image view always covers
// it exactly, from (0, 0).
class HVImageControl : public Control {
public:
    explicit HVImageControl(const Rect& frame = {});
    std::string className() const override { return "HVImageControl"; }

    ImageView& imageView() const { return *imageView_; }
    const std::shared_ptr<DrawableImage>& image() const { return imageView_->image(); }
    void setImage(std::shared_ptr<DrawableImage> image);
    void setFrame(const Rect& frame) override;
    // The image view first, then the control.
    void setAutoresizingMask(unsigned mask) override;
    void setContentMode(ContentMode mode) override;

private:
    void coverControl();

    std::shared_ptr<ImageView> imageView_;
};

}  // namespace hv
