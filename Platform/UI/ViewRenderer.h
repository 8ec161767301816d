#pragma once

#include <memory>

#include "Geometry.h"

namespace hv {

class CairoSurface;
class GraphicsContext;
class View;

// Draws view trees as the platform composites layers: each view at its
// presentation geometry and alpha, shadow, background, its own drawing,
// its subviews (clipped when it clips to its bounds) and its border.
// Hidden views and views with no alpha draw nothing, nor do their subviews;
// neither do the subtrees the region to draw does not meet, which are not
// visited.
class ViewRenderer {
public:
    // The view and its subviews drawn into the context, the view's bounds
    // at the context's origin; only what meets the region (in the view's
    // coordinates) is drawn.
    static void drawTree(View& view, GraphicsContext& context, const Rect& region);
    // A fresh rendering of the view and its subviews at its bounds' size
    // times the scale, laid out first.
    static std::shared_ptr<CairoSurface> renderToImage(View& view, double scale = 1.0);

private:
    static void drawPositioned(View& view, GraphicsContext& context, const Rect& regionInSuperview);
    static void drawContent(View& view, GraphicsContext& context, const Rect& region);
};

}  // namespace hv
