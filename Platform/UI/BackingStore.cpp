/*
 * Keeps a root view's pixels between frames and brings them up to date with little drawing. An
 * update lays the tree out, collects the dirty region and pending scroll moves, shifts old pixels,
 * then repaints the region through a clip. Moves come before painting because they reuse the
 * previous frame's pixels. The surface and its scale change together, and the other methods read
 * that scale.
 */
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

Region BackingStore::update(View& root, double scale) {
    // Layout and the marking of animating views both come before dirtyRegion() is read, so that
    // what they mark is drawn in this frame rather than the next.
    root.layoutIfNeeded();
    Animator::shared().invalidateAnimatingViews();
    Rect bounds = root.bounds();
    int width = int(std::ceil(bounds.width() * scale)), height = int(std::ceil(bounds.height() * scale));
    Region region = root.dirtyRegion();
    std::vector<PixelMove> moves = root.pixelMoves();
    root.clearDirtyRegion();
    region.intersect(bounds);
    if (!surface_ || surface_->width() != width || surface_->height() != height || scale_ != scale) {
        surface_ = std::make_unique<CairoSurface>(width, height);
        scale_ = scale;
        region = Region(bounds);
        // A new surface holds none of the old pixels, so there is nothing to move and everything
        // is drawn.
        moves.clear();
    }
    Region moved = movePixels(moves, region);
    lastRepainted_ = region;
    if (region.isEmpty()) return moved;
    GraphicsContext context(*surface_);
    context.scale(scale, scale);
    context.translate(-bounds.minX(), -bounds.minY());
    Rect extents = region.extents();
    std::vector<Rect> rects = wholePixelRects(region, bounds);
    // Two 10 x 10 changes in opposite corners of a 100 x 100 root have extents of 10000 against
    // 1.5 * 200 = 300, so they are painted separately.
    if (extents.width() * extents.height() <= kMostExtentsPerArea * double(region.area())) {
        Rect all;
        for (const Rect& rect : rects) all = all.unionWith(rect);
        repaint(root, context, rects, all);
    } else {
        for (const Rect& rect : rects) repaint(root, context, {rect}, rect);
    }
    // Added only after lastRepainted_ was stored, so the caller hears of moved areas too while
    // lastRepainted() stays limited to what was drawn.
    for (const Rect& rect : moved.rectangles()) region.add(rect);
    return region;
}

// A move made for another scale (the window's changed since) cannot be
// made: its area, and those of the moves after it, whose pixels it would
// have brought, are drawn again.
Region BackingStore::movePixels(const std::vector<PixelMove>& moves, Region& region) {
    Region moved;
    lastMoves_.clear();
    for (auto move = moves.begin(); move != moves.end(); ++move) {
        if (move->scale() != scale_) {
            for (; move != moves.end(); ++move) region.add(move->area());
            break;
        }
        move->apply(*surface_);
        moved.add(move->destination());
        lastMoves_.push_back(*move);
    }
    return moved;
}

std::vector<Rect> BackingStore::wholePixelRects(const Region& region, const Rect& bounds) const {
    std::vector<Rect> rects = region.rectangles();
    if (scale_ == std::round(scale_)) return rects;
    for (Rect& rect : rects) {
        // At scale 1.5 with bounds from 0, a rectangle from x = 1 to 2 covers pixels 1.5 to 3,
        // grows to 1 to 3, and comes back as points 0.667 to 2.
        Rect pixels = Rect{(rect.minX() - bounds.minX()) * scale_, (rect.minY() - bounds.minY()) * scale_,
                           rect.width() * scale_, rect.height() * scale_}
                          .integral();
        rect = {pixels.minX() / scale_ + bounds.minX(), pixels.minY() / scale_ + bounds.minY(), pixels.width() / scale_,
                pixels.height() / scale_};
    }
    return rects;
}

void BackingStore::repaint(View& root, GraphicsContext& context, const std::vector<Rect>& rects, const Rect& extents) {
    context.saveGState();
    context.beginPath();
    for (const Rect& rect : rects) context.addRect(rect);
    context.clip();
    // The old pixels are erased first; otherwise translucent views would blend over their own
    // previous frame and grow more opaque with each repaint.
    context.setBlendMode(BlendMode::Clear);
    context.fillRect(extents);
    context.setBlendMode(BlendMode::Normal);
    ViewRenderer::drawTree(root, context, extents);
    context.restoreGState();
}

}  // namespace hv
