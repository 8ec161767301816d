/*
 * Draws a filled triangle whose tip and base follow from the direction and the box. tipIn serves
 * two coordinate systems: tip() passes the frame and gets a point in the superview, while drawRect
 * passes the bounds and gets one to draw with.
 */
#include "PopoverArrowView.h"

#include "GraphicsContext.h"

namespace hv {

PopoverArrowView::PopoverArrowView(PopoverArrowDirection direction, const Color& color)
    : direction_(direction), color_(color) {
    // The triangle leaves two corners of its box unpainted, so what lies behind has to show
    // through there.
    setOpaque(false);
}

std::string PopoverArrowView::dumpedState() const {
    switch (direction_) {
        case PopoverArrowUp: return "points up";
        case PopoverArrowDown: return "points down";
        case PopoverArrowLeft: return "points left";
        case PopoverArrowRight: return "points right";
        default: return {};
    }
}

void PopoverArrowView::setDirection(PopoverArrowDirection direction) {
    // An unchanged direction costs no redraw.
    if (direction == direction_) return;
    direction_ = direction;
    setNeedsDisplay();
}

Point PopoverArrowView::tip() const { return tipIn(frame()); }

Point PopoverArrowView::tipIn(const Rect& box) const {
    switch (direction_) {
        case PopoverArrowUp: return {box.midX(), box.minY()};
        case PopoverArrowDown: return {box.midX(), box.maxY()};
        case PopoverArrowLeft: return {box.minX(), box.midY()};
        // A direction outside the three cases gets the right-hand tip, and drawRect picks the
        // matching left-hand base for it.
        default: return {box.maxX(), box.midY()};
    }
}

// The base is the side opposite the tip, where the arrow meets the frame.
void PopoverArrowView::drawRect(GraphicsContext& context, const Rect&) {
    const Rect box = bounds();
    const bool vertical = direction_ == PopoverArrowUp || direction_ == PopoverArrowDown;
    const Point tip = tipIn(box);
    Point baseStart, baseEnd;
    if (vertical) {
        // Pointing up in a 30 by 15 box, the tip is (15, 0) and the base runs along y = 15 from x
        // = 0 to 30.
        double y = direction_ == PopoverArrowUp ? box.maxY() : box.minY();
        baseStart = {box.minX(), y};
        baseEnd = {box.maxX(), y};
    } else {
        double x = direction_ == PopoverArrowLeft ? box.maxX() : box.minX();
        baseStart = {x, box.minY()};
        baseEnd = {x, box.maxY()};
    }
    context.setFillColor(color_);
    context.beginPath();
    context.moveTo(baseStart);
    context.addLineTo(tip);
    context.addLineTo(baseEnd);
    context.closePath();
    context.fillPath();
}

}  // namespace hv
