/*
 * Draws a white radial fade in a square view that hit testing passes over, so touches reach what
 * lies beneath.
 */
#include "TouchGlowView.h"

#include "GraphicsContext.h"

namespace hv {

TouchGlowView::TouchGlowView() : View({0, 0, 2 * kRadius, 2 * kRadius}) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void TouchGlowView::drawRect(GraphicsContext& context, const Rect&) {
    Rect b = bounds();
    context.drawRadialFade({b.midX(), b.midY()}, b.width() / 2, Color::white(1, 0.9));
}

}  // namespace hv
