/*
 * Fits a screen of points into a desktop window by one factor for both axes, then converts between
 * the two. The constructor settles the factor and the bars' whole-pixel offsets; pointAt takes
 * input back to points, while windowRect and windowRegion go the other way, through pixels.
 */
#include "WindowFit.h"

#include <algorithm>
#include <cmath>

namespace hv {

namespace {

Rect scaled(const Rect& rect, double scale) {
    return {rect.minX() * scale, rect.minY() * scale, rect.width() * scale, rect.height() * scale};
}

}  // namespace

WindowFit::WindowFit(Size screen, Size window, double deviceScale) : screen_(screen), deviceScale_(deviceScale) {
    // With an empty size the factor stays 1 and the offsets 0, so nothing here divides by zero.
    if (screen.width <= 0 || screen.height <= 0 || window.width <= 0 || window.height <= 0) return;
    factor_ = std::min(window.width / screen.width, window.height / screen.height);
    // Needs factor_ set first, as pixelWidth() uses it. A 1024 x 768 screen in a 1366 x 768 window
    // at scale 1 starts at (1366 - 1024) / 2 = 171. pixelWidth() rounds up and may pass the
    // window's width, hence the floor at 0.
    pixelX_ = std::max(0, int(std::floor((window.width * deviceScale - pixelWidth()) / 2)));
    pixelY_ = std::max(0, int(std::floor((window.height * deviceScale - pixelHeight()) / 2)));
}

// As a drawing of the screen at that scale is sized (ViewRenderer::renderToImage).
int WindowFit::pixelWidth() const { return int(std::ceil(screen_.width * pixelScale())); }
int WindowFit::pixelHeight() const { return int(std::ceil(screen_.height * pixelScale())); }

Point WindowFit::pointAt(Point inWindow) const {
    return {(inWindow.x * deviceScale_ - pixelX_) / pixelScale(), (inWindow.y * deviceScale_ - pixelY_) / pixelScale()};
}

Rect WindowFit::windowRect(const Rect& points) const {
    return scaled(scaled(points, pixelScale()).offsetBy(pixelX_, pixelY_), 1 / deviceScale_);
}

Region WindowFit::windowRegion(const Region& points) const {
    Region shown;
    for (const Rect& rect : points.rectangles())
        shown.add(scaled(scaled(rect, pixelScale()).integral().offsetBy(pixelX_, pixelY_), 1 / deviceScale_));
    return shown;
}

Size WindowFit::fittedSize(Size screen, Size room) {
    if (screen.width <= 0 || screen.height <= 0) return {};
    // Room of 800 x 700 for 1024 x 768 gives min(0.78, 0.91), so 800 x 600; negative room gives 0.
    double factor = std::clamp(std::min(room.width / screen.width, room.height / screen.height), 0.0, 1.0);
    return {std::floor(screen.width * factor), std::floor(screen.height * factor)};
}

}  // namespace hv
