#include "PixelMove.h"

#include <algorithm>
#include <cmath>

#include "CairoSurface.h"

namespace hv {

namespace {

// Far below a pixel, above what the arithmetic of a scale between whole
// numbers leaves over.
constexpr double kPixelTolerance = 1e-6;

int pixelsOf(double points, double scale) { return int(std::lround(points * scale)); }

}  // namespace

bool PixelMove::isWholePixels(Point by, double scale) {
    auto whole = [&](double points) { return std::fabs(points * scale - std::round(points * scale)) < kPixelTolerance; };
    return whole(by.x) && whole(by.y);
}

// The pixels wholly inside the area, less those whose pixels would come from outside it.
PixelMove::PixelMove(const Rect& area, Point by, double scale)
    : dx_(-pixelsOf(by.x, scale)), dy_(-pixelsOf(by.y, scale)), area_(area), by_(by), scale_(scale) {
    int left = int(std::ceil(area.minX() * scale - kPixelTolerance));
    int top = int(std::ceil(area.minY() * scale - kPixelTolerance));
    int right = int(std::floor(area.maxX() * scale + kPixelTolerance));
    int bottom = int(std::floor(area.maxY() * scale + kPixelTolerance));
    x0_ = std::max(left, left + dx_), x1_ = std::min(right, right + dx_);
    y0_ = std::max(top, top + dy_), y1_ = std::min(bottom, bottom + dy_);
    if (x1_ <= x0_ || y1_ <= y0_) x0_ = y0_ = x1_ = y1_ = 0;
}

Rect PixelMove::destination() const {
    return {x0_ / scale_, y0_ / scale_, (x1_ - x0_) / scale_, (y1_ - y0_) / scale_};
}

void PixelMove::apply(CairoSurface& surface) const {
    surface.movePixels(x0_ - dx_, y0_ - dy_, x1_ - x0_, y1_ - y0_, dx_, dy_);
}

}  // namespace hv
