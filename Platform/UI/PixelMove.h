#pragma once

#include "Geometry.h"

namespace hv {

class CairoSurface;

// A scroll's pixels moved within a window's backing store instead of being
// drawn again: the whole pixels inside the area (the root's points) move by
// `by` points the other way, as content does whose offset grew by `by`.
// Made only where `by` is whole pixels at the scale; the pixels the area
// covers only partly stay where they are. A value.
class PixelMove {
public:
    PixelMove(const Rect& area, Point by, double scale);

    // Whether a move by that many points is one of whole pixels at the scale.
    static bool isWholePixels(Point by, double scale);

    const Rect& area() const { return area_; }
    Point by() const { return by_; }
    double scale() const { return scale_; }
    // Where the moved pixels land, in points (on whole pixels of the
    // scale): the area less what came into view and its partly covered pixels.
    Rect destination() const;
    // Moves the pixels of a surface drawn at the scale.
    void apply(CairoSurface& surface) const;
    // The destination in the surface's pixels, and how many pixels its
    // pixels move by (they come from the destination less that).
    struct Pixels {
        int x, y, width, height;
    };
    Pixels destinationPixels() const { return {x0_, y0_, x1_ - x0_, y1_ - y0_}; }
    int pixelsMovedX() const { return dx_; }
    int pixelsMovedY() const { return dy_; }

private:
    // The destination's pixels.
    int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
    // The pixels move by this many, against `by`.
    int dx_ = 0, dy_ = 0;
    Rect area_;
    Point by_;
    double scale_;
};

}  // namespace hv
