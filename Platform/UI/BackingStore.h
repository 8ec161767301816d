#pragma once

#include <memory>
#include <vector>

#include "Region.h"

namespace hv {

class CairoSurface;
class GraphicsContext;
class View;

// The pixels of a root view kept between frames: an update repaints only
// the root's dirty region (all of it the first time and after a resize).
// A region that mostly fills its extents is painted in one pass under one
// clip, so a fading view's layer is made once, not once per band; one of
// changes far apart, one rectangle after the other, so the pixels between
// them are neither cleared nor drawn.
class BackingStore {
public:
    BackingStore();
    ~BackingStore();
    // Repaints what changed; returns the region repainted (empty: nothing).
    Region update(View& root);
    const CairoSurface& surface() const { return *surface_; }
    bool hasSurface() const { return surface_ != nullptr; }

private:
    static void repaint(View& root, GraphicsContext& context, const std::vector<Rect>& rects, const Rect& extents);

    std::unique_ptr<CairoSurface> surface_;
};

}  // namespace hv
