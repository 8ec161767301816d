/*
 * Draws a ring of twelve spokes and ties the view's visibility to its running state. The view
 * starts hidden and takes no touches; starting shows it, and stopping hides it unless
 * hidesWhenStopped_ is off. Drawing scales with the smaller side of the bounds.
 */
#include "ActivityIndicatorView.h"

#include <cmath>
#include <numbers>

#include "GraphicsContext.h"

namespace hv {

ActivityIndicatorView::ActivityIndicatorView(bool large)
    : View(large ? Rect{0, 0, 37, 37} : Rect{0, 0, 20, 20}) {
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // Takes effect at once: passing false shows a spinner that is already stopped.
    setHidden(hides && !animating_);
}

void ActivityIndicatorView::setColor(const Color& color) {
    color_ = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::drawRect(GraphicsContext& context, const Rect&) {
    Rect b = bounds();
    double radius = std::min(b.width(), b.height()) / 2;
    context.setLineWidth(radius / 4);
    context.setLineCap(LineCap::Round);
    constexpr int kSpokes = 12;
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        double angle = 2 * std::numbers::pi * spoke / kSpokes;
        double c = std::cos(angle), s = std::sin(angle);
        // Opacity climbs round the ring from 0.25 at spoke 0 to 0.9375 at spoke 11, giving the
        // fading tail.
        context.setStrokeColor(color_.withAlpha(0.25 + 0.75 * spoke / kSpokes));
        context.beginPath();
        context.moveTo({b.midX() + c * radius * 0.5, b.midY() + s * radius * 0.5});
        context.addLineTo({b.midX() + c * radius * 0.85, b.midY() + s * radius * 0.85});
        context.strokePath();
    }
}

}  // namespace hv
