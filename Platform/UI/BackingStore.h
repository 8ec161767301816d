#pragma once

#include <memory>

#include "Geometry.h"

namespace hv {

class CairoSurface;
class View;

// The pixels of a root view kept between frames: an update repaints only
// the root's dirty region (all of it the first time and after a resize).
class BackingStore {
public:
    BackingStore();
    ~BackingStore();
    // Repaints what changed; returns the region repainted (empty: nothing).
    Rect update(View& root);
    const CairoSurface& surface() const { return *surface_; }
    bool hasSurface() const { return surface_ != nullptr; }

private:
    std::unique_ptr<CairoSurface> surface_;
};

}  // namespace hv
