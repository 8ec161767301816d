/*
 * Wraps an image view in a control and passes image, resizing mask and content mode on to it.
 */
#include "HVImageControl.h"

namespace hv {

HVImageControl::HVImageControl(const Rect& frame) : Control(frame), imageView_(std::make_shared<ImageView>()) {
    coverControl();
    addSubview(imageView_);
}

void HVImageControl::coverControl() {
    if (imageView_) imageView_->setFrame({{0, 0}, frame().size});
}

void HVImageControl::setImage(std::shared_ptr<DrawableImage> image) {
    imageView_->setImage(std::move(image));
    coverControl();
}

void HVImageControl::setFrame(const Rect& frame) {
    // The control's frame changes first, because coverControl reads its size from there.
    Control::setFrame(frame);
    coverControl();
}

void HVImageControl::setAutoresizingMask(unsigned mask) {
    imageView_->setAutoresizingMask(mask);
    Control::setAutoresizingMask(mask);
}

void HVImageControl::setContentMode(ContentMode mode) {
    imageView_->setContentMode(mode);
    Control::setContentMode(mode);
}

}  // namespace hv
