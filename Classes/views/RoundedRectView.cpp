/*
 * Draws one rounded rectangle over the view's whole bounds; every setter stores its value and asks
 * for a redraw, and drawRect reads the stored values.
 */
#include "RoundedRectView.h"

#include <algorithm>

#include "Platform/UI/GraphicsContext.h"

namespace hv {

// The call is qualified to reach View's setter, since this class's own setOpaque does nothing.
RoundedRectView::RoundedRectView(const Rect& frame) : View(frame) { View::setOpaque(false); }

void RoundedRectView::setStrokeColor(const Color& color) {
    strokeColor_ = color;
    setNeedsDisplay();
}

void RoundedRectView::setRectColor(const Color& color) {
    rectColor_ = color;
    setNeedsDisplay();
}

void RoundedRectView::setStrokeWidth(double width) {
    strokeWidth_ = width;
    setNeedsDisplay();
}

void RoundedRectView::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    setNeedsDisplay();
}

double RoundedRectView::drawnRadius() const {
    // A radius of 30 in a view 100 wide and 40 high gives 20.
    return std::min({cornerRadius_, bounds().width() / 2, bounds().height() / 2});
}

void RoundedRectView::drawRect(GraphicsContext& context, const Rect&) {
    context.setLineWidth(strokeWidth_);
    context.setStrokeColor(strokeColor_);
    context.setFillColor(rectColor_);
    context.beginPath();
    context.addRoundedRect(bounds(), drawnRadius());
    context.drawPath();
}

}  // namespace hv
