/*
 * Draws a two-state switch and flips it when a touch ends inside it. setOn only stores the state
 * and asks for a redraw, so ValueChanged is sent for a user's tap and not for a change made by
 * code.
 */
#include "Switch.h"

#include "Font.h"
#include "GraphicsContext.h"
#include "StringDrawing.h"

namespace hv {

// Only the origin of the frame is used; the size is fixed.
Switch::Switch(const Rect& frame) : Control({frame.origin, kSize}) {}

void Switch::setOn(bool on) {
    on_ = on;
    setNeedsDisplay();
}

void Switch::endTracking(const Touch& touch) {
    if (!touchInside(touch)) return;
    setOn(!on_);
    sendActionsForControlEvents(ValueChanged);
}

void Switch::drawRect(GraphicsContext& context, const Rect&) {
    // Half a point in on each side keeps the 1-point outline inside the bounds.
    Rect track = bounds().insetBy(0.5, 0.5);
    context.setFillColor(on_ ? Color::rgb(0, 0.5, 0.92) : Color::white(0.93));
    context.setStrokeColor(Color::white(0.55));
    context.setLineWidth(1);
    context.beginPath();
    context.addRoundedRect(track, 5);
    context.drawPath();
    // At 94 x 27 the track is 93 x 26 and the knob 39 wide, leaving 54 for the text.
    double knobWidth = track.height() * 1.5;
    Rect knob{on_ ? track.maxX() - knobWidth : track.minX(), track.minY(), knobWidth, track.height()};
    context.setFillColor(Color::white(0.98));
    context.beginPath();
    context.addRoundedRect(knob, 5);
    context.drawPath();
    Rect text{on_ ? track.minX() : knob.maxX(), track.minY() + 5, track.width() - knobWidth, track.height() - 5};
    context.setFillColor(on_ ? Color::whiteColor() : Color::white(0.4));
    drawInRect(context, on_ ? "ON" : "OFF", text, *Font::boldSystemFontOfSize(14), LineBreakMode::Clip,
               TextAlignment::Center);
}

}  // namespace hv
