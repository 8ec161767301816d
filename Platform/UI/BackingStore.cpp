#include "BackingStore.h"

#include <cmath>

#include "Animator.h"
#include "CairoSurface.h"
#include "GraphicsContext.h"
#include "View.h"
#include "ViewRenderer.h"

namespace hv {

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
    for (const Rect& rect : region.rectangles()) repaint(root, context, rect);
    return region;
}

void BackingStore::repaint(View& root, GraphicsContext& context, const Rect& rect) {
    context.saveGState();
    context.clipToRect(rect);
    context.setBlendMode(BlendMode::Clear);
    context.fillRect(rect);
    context.setBlendMode(BlendMode::Normal);
    ViewRenderer::drawTree(root, context, rect);
    context.restoreGState();
}

}  // namespace hv
