#pragma once

#include <memory>
#include <string>

#include "Geometry.h"

namespace hv {

class CairoSurface;
class Image;

// The platform's image as views draw it: decoded pixels (Platform/Image),
// the scale of those pixels per point, and the stretch caps of a
// stretchable image (the middle column and row stretch, the caps do not).
// The pixels are made drawable once, on first use. Main thread only.
class DrawableImage {
public:
    explicit DrawableImage(std::shared_ptr<const Image> image, double scale = 1.0);
    // A picture drawn in a surface, its pixels at the scale per point.
    DrawableImage(std::shared_ptr<CairoSurface> drawn, double scale);
    ~DrawableImage();
    // A picture of the program's resources; nullptr when there is none.
    static std::shared_ptr<DrawableImage> imageNamed(const std::string& name);

    // The same pixels stretching from the given caps (0 stretches it whole).
    std::shared_ptr<DrawableImage> stretchableImage(int leftCapWidth, int topCapHeight) const;

    Size size() const;
    // The picture it draws; nullptr for one drawn in a surface.
    const std::shared_ptr<const Image>& image() const { return image_; }
    double scale() const { return scale_; }
    int leftCapWidth() const { return leftCapWidth_; }
    int topCapHeight() const { return topCapHeight_; }
    int pixelWidth() const;
    int pixelHeight() const;
    const CairoSurface& surface() const;

private:
    std::shared_ptr<const Image> image_;
    double scale_;
    int leftCapWidth_ = 0;
    int topCapHeight_ = 0;
    mutable std::shared_ptr<CairoSurface> surface_;
};

}  // namespace hv
