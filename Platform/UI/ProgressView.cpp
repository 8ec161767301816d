/*
 * Draws an outlined track and, over it, a fill as wide as the stored progress, which is clamped
 * before each redraw.
 */
#include "ProgressView.h"

#include <algorithm>

#include "GraphicsContext.h"

namespace hv {

ProgressView::ProgressView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void ProgressView::setProgress(double progress) {
    progress_ = std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void ProgressView::drawRect(GraphicsContext& context, const Rect&) {
    // Half a point in, the one-point outline stays within the bounds.
    Rect track = bounds().insetBy(0.5, 0.5);
    double radius = track.height() / 2;
    context.setFillColor(Color::white(0.92));
    context.setStrokeColor(Color::white(0.55));
    context.setLineWidth(1);
    context.beginPath();
    context.addRoundedRect(track, radius);
    context.drawPath();
    if (progress_ <= 0) return;
    // At least as wide as high, to keep the ends round: a 100 by 10 track at 0.02 fills 10, not 2.
    Rect filled{track.minX(), track.minY(), std::max(track.height(), track.width() * progress_), track.height()};
    context.setFillColor(Color::rgb(0.2, 0.45, 0.85));
    context.beginPath();
    context.addRoundedRect(filled, radius);
    context.fillPath();
}

}  // namespace hv
