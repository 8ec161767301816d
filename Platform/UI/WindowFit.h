#pragma once

#include "Geometry.h"
#include "Region.h"

namespace hv {

// How a window of points (the tablet's screen) shows in a desktop window of
// another size and scale: as large as the desktop window holds it with its
// proportions kept, centred, bars beside it; drawn at the desktop's own
// pixels, each point pixelScale() of them, so text and lines are drawn for
// the pixels they land on rather than stretched. The desktop window is
// measured in its toolkit's units (GTK's logical pixels), each deviceScale
// pixels. Where the screen shows starts on a whole pixel, so the screen's
// pixels are copied one to one. A value.
class WindowFit {
public:
    // One point a pixel, the screen at the window's corner.
    WindowFit() = default;
    WindowFit(Size screen, Size window, double deviceScale);

    // Window units per point.
    double factor() const { return factor_; }
    // Pixels per point: the scale the screen is drawn at.
    double pixelScale() const { return factor_ * deviceScale_; }
    double deviceScale() const { return deviceScale_; }
    // The pixels the screen's drawing takes (the backing store's size).
    int pixelWidth() const;
    int pixelHeight() const;
    // Where the screen's drawing starts, in pixels of the window.
    int pixelX() const { return pixelX_; }
    int pixelY() const { return pixelY_; }

    // The screen's point under a position in the window; outside the
    // screen (over a bar) a point outside its bounds.
    Point pointAt(Point inWindow) const;
    // Where a rectangle of points shows in the window, in window units.
    Rect windowRect(const Rect& points) const;
    // The window's whole units that show the region's pixels.
    Region windowRegion(const Region& points) const;

    // The largest size of the screen's proportions within the room, never
    // larger than the screen itself (one window unit a point).
    static Size fittedSize(Size screen, Size room);

    bool operator==(const WindowFit&) const = default;

private:
    Size screen_;
    double factor_ = 1;
    double deviceScale_ = 1;
    int pixelX_ = 0;
    int pixelY_ = 0;
};

}  // namespace hv
