#pragma once

#include <memory>
#include <vector>

#include "PixelMove.h"
#include "Region.h"

namespace hv {

class CairoSurface;
class GraphicsContext;
class View;

// The pixels of a root view kept between frames, drawn at a scale of
// pixels per point: an update first moves the pixels its scrolls moved
// (PixelMove), then repaints only the pixels that show the root's dirty
// region (all of them the first time, after a resize and at a new scale),
// each pixel whole, so that a scale between whole numbers leaves no seam
// where a repainted part meets an older one.
// A region that mostly fills its extents is painted in one pass under one
// clip, so a fading view's layer is made once, not once per band; one of
// changes far apart, one rectangle after the other, so the pixels between
// them are neither cleared nor drawn.
class BackingStore {
public:
    BackingStore();
    ~BackingStore();
    // Repaints what changed at the scale; returns the region repainted or
    // moved, in the root's points (empty: nothing).
    Region update(View& root, double scale = 1);
    // What the last update did: the scrolls' moves it made, in order, then
    // the region it repainted (the root's points).
    const std::vector<PixelMove>& lastMoves() const { return lastMoves_; }
    const Region& lastRepainted() const { return lastRepainted_; }
    const CairoSurface& surface() const { return *surface_; }
    bool hasSurface() const { return surface_ != nullptr; }
    // The pixels per point the surface holds.
    double scale() const { return scale_; }

private:
    // Makes the scrolls' moves in order, the region growing by those that
    // cannot be made; the region the moved pixels land in, in points.
    Region movePixels(const std::vector<PixelMove>& moves, Region& region);
    static void repaint(View& root, GraphicsContext& context, const std::vector<Rect>& rects, const Rect& extents);
    // The rectangles of points whose pixels show the region: the region's
    // own at a whole scale, else each grown to the pixels it touches.
    std::vector<Rect> wholePixelRects(const Region& region, const Rect& bounds) const;

    std::unique_ptr<CairoSurface> surface_;
    std::vector<PixelMove> lastMoves_;
    Region lastRepainted_;
    double scale_ = 1;
};

}  // namespace hv
