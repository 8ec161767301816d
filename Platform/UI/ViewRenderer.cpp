/*
 * Painting goes down a view tree by mutual recursion: drawTree decides on visibility and opacity,
 * drawContent paints one view back to front, and drawPositioned moves into each subview's
 * coordinates before calling drawTree again. The region to repaint travels along and is converted
 * at every step, so each level compares it with its own geometry. Saves and restores of the
 * graphics state are paired, which keeps a subview's transform and clip from leaking to its
 * siblings.
 */
#include "ViewRenderer.h"

#include <cmath>

#include "CairoSurface.h"
#include "GraphicsContext.h"
#include "View.h"

namespace hv {

namespace {

// A square outline lies on whole device pixels, so that views side by side
// (a list's rows) meet without a seam at any scale.
void addOutline(GraphicsContext& context, const Rect& rect, double cornerRadius) {
    context.beginPath();
    if (cornerRadius > 0) return context.addRoundedRect(rect, cornerRadius);
    context.addRect(context.alignedToPixels(rect));
}

// The shadow is a plain fill without blur. Its opacity multiplies the colour's own alpha: a colour
// at 0.5 with shadowOpacity 0.4 is filled at 0.2.
void drawShadow(const View& view, GraphicsContext& context, const Rect& bounds) {
    const LayerStyle& layer = view.layer();
    if (layer.shadowOpacity <= 0) return;
    Rect shape = layer.shadowPath.value_or(bounds).offsetBy(layer.shadowOffset.width, layer.shadowOffset.height);
    context.setFillColor(layer.shadowColor.withAlpha(layer.shadowColor.alpha * layer.shadowOpacity));
    addOutline(context, shape, layer.shadowPath ? 0 : layer.cornerRadius);
    context.fillPath();
}

}  // namespace

void ViewRenderer::drawTree(View& view, GraphicsContext& context, const Rect& region) {
    if (view.isHidden() || view.presentationAlpha() <= 0) return;
    double alpha = view.presentationAlpha();
    // The subtree is painted at full strength into a layer and faded once as a whole. Fading each
    // view separately would let a background show through the views on top of it.
    if (alpha < 1) context.beginTransparencyLayer();
    drawContent(view, context, region);
    if (alpha < 1) context.endTransparencyLayer(alpha);
}

void ViewRenderer::drawPositioned(View& view, GraphicsContext& context, const Rect& regionInSuperview) {
    if (view.isHidden() || view.presentationAlpha() <= 0) return;
    AffineTransform toSuperview = view.presentationToSuperview();
    // The inverse transform brings the region into the view's coordinates: for a plain shift by
    // (0, 100), a region starting at y 120 starts at y 20 here.
    Rect region = applyToRect(toSuperview.inverted(), regionInSuperview);
    // What draws nothing outside itself is skipped, subtree and all, when the region misses it.
    bool drawsOnlyItself = view.clipsToBounds() || view.subviews().empty();
    // A view that has subviews and does not clip must still be visited, since a subview may stick
    // out into the region.
    if (drawsOnlyItself && !region.intersects(view.presentationOwnExtent())) return;
    context.saveGState();
    context.concat(toSuperview);
    drawTree(view, context, region);
    context.restoreGState();
}

void ViewRenderer::drawContent(View& view, GraphicsContext& context, const Rect& region) {
    Rect bounds{view.bounds().origin, view.presentationSize()};
    const LayerStyle& layer = view.layer();
    // This comes before the clip below, which would otherwise cut off a shadow falling outside the
    // bounds.
    drawShadow(view, context, bounds);
    context.saveGState();
    Color background = view.presentationBackgroundColor();
    if (!background.isClear()) {
        context.setFillColor(background);
        addOutline(context, bounds, layer.cornerRadius);
        context.fillPath();
    }
    if (view.clipsToBounds()) {
        addOutline(context, bounds, layer.cornerRadius);
        context.clip();
    }
    Rect dirtyBounds = bounds.intersection(region);
    if (view.drawsContent() && !dirtyBounds.isEmpty()) {
        context.saveGState();
        // The record is emptied only when drawRect runs again, so a view skipped in this pass
        // keeps its earlier strings. Recording stops before the subviews are drawn, which keeps
        // their text out of this view's list.
        view.drawnStrings_.clear();
        context.setStringRecord(&view.drawnStrings_);
        view.drawRect(context, dirtyBounds);
        context.setStringRecord(nullptr);
        context.restoreGState();
    }
    // A subview's drawing may remove views: the list is a copy.
    for (auto& subview : view.subviewsMeeting(region)) drawPositioned(*subview, context, region);
    // Ends the clip, so the border is stroked unclipped and on top of the subviews.
    context.restoreGState();
    if (layer.borderWidth > 0) {
        context.setStrokeColor(layer.borderColor);
        context.setLineWidth(layer.borderWidth);
        context.beginPath();
        // A stroke straddles its path, so the inset of half the width keeps it inside the bounds:
        // a border of 2 runs 1 point in and covers the outer 2 points.
        context.addRoundedRect(bounds.insetBy(layer.borderWidth / 2, layer.borderWidth / 2), layer.cornerRadius);
        context.strokePath();
    }
}

std::shared_ptr<CairoSurface> ViewRenderer::renderToImage(View& view, double scale) {
    view.layoutIfNeeded();
    Rect bounds = view.bounds();
    // Rounded up so that a fraction of a pixel at the edge still has room: 10.5 points at scale 1
    // give 11 pixels.
    auto surface = std::make_shared<CairoSurface>(int(std::ceil(bounds.width() * scale)),
                                                  int(std::ceil(bounds.height() * scale)));
    GraphicsContext context(*surface);
    context.scale(scale, scale);
    // Moves the bounds' origin to the image's corner; a view scrolled to y 200 has that line at
    // the top. It follows the scaling, so the shift is in points.
    context.translate(-bounds.minX(), -bounds.minY());
    drawTree(view, context, bounds);
    return surface;
}

}  // namespace hv
