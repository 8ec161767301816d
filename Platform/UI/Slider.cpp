#include "Slider.h"

#include <algorithm>

#include "GraphicsContext.h"
#include "Touch.h"

namespace hv {

Slider::Slider(const Rect& frame) : Control(frame) {}

void Slider::setValue(double value) {
    value_ = std::clamp(value, minimum_, maximum_);
    setNeedsDisplay();
}

void Slider::setRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    setValue(value_);
}

double Slider::positionOfValue(double value) const {
    double span = maximum_ - minimum_;
    double share = span > 0 ? (value - minimum_) / span : 0;
    double track = bounds().width() - kThumbSize;
    return bounds().minX() + kThumbSize / 2 + track * share;
}

void Slider::moveTo(const Touch& touch) {
    double track = bounds().width() - kThumbSize;
    double share = track > 0 ? (touch.locationInView(this).x - bounds().minX() - kThumbSize / 2) / track : 0;
    setValue(minimum_ + std::clamp(share, 0.0, 1.0) * (maximum_ - minimum_));
}

bool Slider::beginTracking(const Touch& touch) {
    moveTo(touch);
    if (continuous_) sendActionsForControlEvents(ValueChanged);
    return true;
}

void Slider::continueTracking(const Touch& touch) {
    moveTo(touch);
    if (continuous_) sendActionsForControlEvents(ValueChanged);
}

void Slider::endTracking(const Touch& touch) {
    moveTo(touch);
    sendActionsForControlEvents(ValueChanged);
}

void Slider::drawRect(GraphicsContext& context, const Rect&) {
    Rect b = bounds();
    double x = positionOfValue(value_);
    Rect track{b.minX() + kThumbSize / 2, b.midY() - 4.5, b.width() - kThumbSize, 9};
    context.setFillColor(Color::rgb(0.2, 0.45, 0.85));
    context.beginPath();
    context.addRoundedRect({track.minX(), track.minY(), x - track.minX(), track.height()}, 4.5);
    context.fillPath();
    context.setFillColor(Color::white(0.85));
    context.beginPath();
    context.addRoundedRect({x, track.minY(), track.maxX() - x, track.height()}, 4.5);
    context.fillPath();
    context.setFillColor(Color::whiteColor());
    context.setStrokeColor(Color::white(0.55));
    context.setLineWidth(1);
    context.beginPath();
    context.addRoundedRect({x - kThumbSize / 2, b.midY() - kThumbSize / 2, kThumbSize, kThumbSize}, kThumbSize / 2);
    context.drawPath();
}

}  // namespace hv
