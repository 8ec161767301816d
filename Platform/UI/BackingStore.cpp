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

Rect BackingStore::update(View& root) {
    root.layoutIfNeeded();
    Animator::shared().invalidateAnimatingViews();
    Rect bounds = root.bounds();
    int width = int(std::ceil(bounds.width())), height = int(std::ceil(bounds.height()));
    Rect region = root.dirtyRegion().intersection(bounds);
    if (!surface_ || surface_->width() != width || surface_->height() != height) {
        surface_ = std::make_unique<CairoSurface>(width, height);
        region = bounds;
    }
    root.clearDirtyRegion();
    if (region.isEmpty()) return {};
    GraphicsContext context(*surface_);
    context.translate(-bounds.minX(), -bounds.minY());
    context.clipToRect(region);
    context.setBlendMode(BlendMode::Clear);
    context.fillRect(region);
    context.setBlendMode(BlendMode::Normal);
    ViewRenderer::drawTree(root, context, region);
    return region;
}

}  // namespace hv
