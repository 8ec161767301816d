#pragma once

#include <memory>
#include <string>

#include "Platform/Net/URL.h"

namespace hv {

class DrawableImage;

// A picture that has come, with the link it came from.
class ImageLoadResult {
public:
    ImageLoadResult(URL link, std::shared_ptr<DrawableImage> image);
    virtual ~ImageLoadResult() = default;

    const URL& link() const { return link_; }
    const std::shared_ptr<DrawableImage>& image() const { return image_; }
    void setImage(std::shared_ptr<DrawableImage> image) { image_ = std::move(image); }
    virtual std::string description() const;

protected:
    // "link= ..., image= ..." as the descriptions show them.
    std::string describedFields() const;

private:
    URL link_;
    std::shared_ptr<DrawableImage> image_;
};

}  // namespace hv
