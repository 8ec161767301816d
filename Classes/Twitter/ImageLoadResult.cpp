/*
 * Holds a link with its picture and writes both as text; a derived class builds its own
 * description around describedFields().
 */
#include "ImageLoadResult.h"

#include "Platform/UI/DrawableImage.h"

namespace hv {

ImageLoadResult::ImageLoadResult(URL link, std::shared_ptr<DrawableImage> image)
    : link_(std::move(link)), image_(std::move(image)) {}

std::string ImageLoadResult::describedFields() const {
    std::string image = "(null)";
    if (image_) {
        Size size = image_->size();
        // The sides are cut to whole numbers: 48.5 by 48 reads "<image 48x48>".
        image = "<image " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)) + ">";
    }
    return "link= " + link_.absoluteString() + ", image= " + image;
}

std::string ImageLoadResult::description() const { return "{ImageLoadResult: " + describedFields() + "}"; }

}  // namespace hv
