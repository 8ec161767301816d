#include "BackingStore.h"

#include <cmath>

#include "Animator.h"
#include "CairoSurface.h"
#include "GraphicsContext.h"
#include "View.h"
#include "ViewRenderer.h"

namespace hv {

namespace {

// How much larger than the region its extents may be for one pass to paint
// it: beyond, the views between far-apart changes would be drawn for nothing.
constexpr double kMostExtentsPerArea = 1.5;

}  // namespace

BackingStore::BackingStore() = default;
BackingStore::~BackingStore() = default;

Region BackingStore::update(View& root) {
    root.layoutIfNeeded();
    Animator::shared().invalidateAnimatingViews();
    Rect bounds = root.bounds();
    int width = int(std::ceil(bounds.width())), height = int(std::ceil(bounds.height()));
    Region region = root.dirtyRegion();
    region.intersect(bounds);
    if (!surface_ || surface_->width() != width || surface_->height() != height) {
        surface_ = std::make_unique<CairoSurface>(width, height);
        region = Region(bounds);
    }
    root.clearDirtyRegion();
    if (region.isEmpty()) return {};
    GraphicsContext context(*surface_);
    context.translate(-bounds.minX(), -bounds.minY());
    Rect extents = region.extents();
    if (extents.width() * extents.height() <= kMostExtentsPerArea * double(region.area())) {
        repaint(root, context, region.rectangles(), extents);
    } else {
        for (const Rect& rect : region.rectangles()) repaint(root, context, {rect}, rect);
    }
    return region;
}

void BackingStore::repaint(View& root, GraphicsContext& context, const std::vector<Rect>& rects, const Rect& extents) {
    context.saveGState();
    context.beginPath();
    for (const Rect& rect : rects) context.addRect(rect);
    context.clip();
    context.setBlendMode(BlendMode::Clear);
    context.fillRect(extents);
    context.setBlendMode(BlendMode::Normal);
    ViewRenderer::drawTree(root, context, extents);
    context.restoreGState();
}

}  // namespace hv
