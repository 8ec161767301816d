/*
 * Maps a range of values onto a horizontal track and back, and lets a touch drag the thumb along
 * it. positionOfValue and valueAtPosition are each other's inverse and must change together: in
 * both, the thumb's middle travels the width of the bounds less one thumb. beginTracking records
 * the state of the grab that the other tracking methods rely on. Drawing follows
 * presentationValue, which may differ from value_ during a glide.
 */
#include "Slider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Animator.h"
#include "GraphicsContext.h"
#include "PanGestureRecognizer.h"
#include "Touch.h"

namespace hv {

Slider::Slider(const Rect& frame) : Control(frame) {}

std::string Slider::dumpedState() const {
    char text[40];
    std::snprintf(text, sizeof text, "value=%g", value_);
    return text;
}

void Slider::setValue(double value) {
    // std::clamp needs a minimum no greater than the maximum, which setRange ensures. No action is
    // sent from here; the tracking methods do that.
    value_ = std::clamp(value, minimum_, maximum_);
    setNeedsDisplay();
}

// A glide the eye could not follow, the thumb standing still before it and
// moving less than a point, would only cost frames (a long track's
// progress moves so every second): the value is set at once.
void Slider::setValue(double value, bool animated) {
    double shown = presentationValue();
    // The distance is in points, not in value: with a range of 3600 on 200 points of travel, a
    // step of 1 moves the thumb about 0.06 points and is set at once.
    double distance = std::abs(positionOfValue(std::clamp(value, minimum_, maximum_)) - positionOfValue(shown));
    // When shown and value_ differ, a glide is still under way; then even a tiny step is animated,
    // or the thumb would jump to its end.
    if (!animated || (shown == value_ && distance < 1)) return setValue(value);
    Animator::animate(kValueAnimationDuration, [&] {
        // The drawn value is recorded before value_ changes, so the glide starts where the thumb
        // is seen.
        recordDrawnValueChange(shown);
        setValue(value);
    });
}

void Slider::setRange(double minimum, double maximum) {
    minimum_ = minimum;
    // A maximum below the minimum is raised to it: 5 and 3 give the range 5 to 5, which holds one
    // value.
    maximum_ = std::max(minimum, maximum);
    // Setting the value again brings it into the new range.
    setValue(value_);
}

double Slider::thumbWidth() const {
    auto thumb = thumbImageForState(state());
    return thumb ? thumb->size().width : kThumbSize;
}

double Slider::positionOfValue(double value) const {
    double span = maximum_ - minimum_;
    // An empty range puts the thumb at the left end instead of dividing by zero.
    double share = span > 0 ? (value - minimum_) / span : 0;
    double thumb = thumbWidth();
    double track = bounds().width() - thumb;
    // In bounds from 0 to 220 with a thumb 20 wide and a range of 0 to 10, the value 5 lies at 10
    // + 200 * 0.5 = 110.
    return bounds().minX() + thumb / 2 + track * share;
}

std::shared_ptr<DrawableImage> Slider::imageForState(const StateImages& images, unsigned state) {
    auto own = images.find(state);
    // A state without its own image falls back to the normal state's, and to null when that is
    // missing too.
    if (own != images.end()) return own->second;
    auto normal = images.find(StateNormal);
    return normal == images.end() ? nullptr : normal->second;
}

void Slider::setImage(StateImages& images, std::shared_ptr<DrawableImage> image, unsigned state) {
    if (image) {
        images[state] = std::move(image);
    } else {
        // The entry is removed rather than kept as null, so that the lookup falls back to the
        // normal image.
        images.erase(state);
    }
    setNeedsDisplay();
}

void Slider::setThumbImage(std::shared_ptr<DrawableImage> image, unsigned state) {
    setImage(thumbImages_, std::move(image), state);
}

void Slider::setMinimumTrackImage(std::shared_ptr<DrawableImage> image, unsigned state) {
    setImage(minimumTrackImages_, std::move(image), state);
}

void Slider::setMaximumTrackImage(std::shared_ptr<DrawableImage> image, unsigned state) {
    setImage(maximumTrackImages_, std::move(image), state);
}

std::shared_ptr<DrawableImage> Slider::thumbImageForState(unsigned state) const {
    return imageForState(thumbImages_, state);
}

std::shared_ptr<DrawableImage> Slider::minimumTrackImageForState(unsigned state) const {
    return imageForState(minimumTrackImages_, state);
}

std::shared_ptr<DrawableImage> Slider::maximumTrackImageForState(unsigned state) const {
    return imageForState(maximumTrackImages_, state);
}

double Slider::valueAtPosition(double x) const {
    double thumb = thumbWidth();
    double track = bounds().width() - thumb;
    // The way back from positionOfValue: with its numbers, x = 60 gives (60 - 10) / 200 = 0.25,
    // the value 2.5. A position beyond either end gives that end's value, and a track with no room
    // for travel gives the minimum.
    double share = track > 0 ? (x - bounds().minX() - thumb / 2) / track : 0;
    return minimum_ + std::clamp(share, 0.0, 1.0) * (maximum_ - minimum_);
}

// Subtracting the grab offset keeps the thumb from jumping under the finger: grabbed at 116 with
// its middle at 110, and dragged to 136, it goes to 130.
void Slider::follow(const Touch& touch) { setValue(valueAtPosition(touch.locationInView(this).x - grabOffset_)); }

bool Slider::beginTracking(const Touch& touch) {
    double offset = touch.locationInView(this).x - positionOfValue(value_);
    // Only a touch on the thumb or within the margin beside it is taken; one elsewhere on the
    // track leaves the value alone.
    if (std::abs(offset) > thumbWidth() / 2 + kThumbTouchMargin) return false;
    grabOffset_ = offset;
    valueAtGrab_ = value_;
    moveTold_ = false;
    return true;
}

// The same distance as the pan's: on the move where a scroll view would
// take the touch, the slider either loses it or starts telling.
void Slider::continueTracking(const Touch& touch) {
    follow(touch);
    // Measured from the start of the touch, in the window. Once set, moveTold_ lasts until the
    // next grab, so dragging back towards the start keeps sending.
    if (distanceBetween(touch.locationInWindow, touch.startLocationInWindow) > PanGestureRecognizer::kMinimumMovement)
        moveTold_ = true;
    if (moveTold_ && continuous_) sendActionsForControlEvents(ValueChanged);
}

void Slider::endTracking(const Touch& touch) {
    follow(touch);
    // Sent at the end of every tracked touch, moved or not; for a slider that isn't continuous
    // this is the only ValueChanged.
    sendActionsForControlEvents(ValueChanged);
}

void Slider::cancelTracking() {
    // A touch taken away before it passed the pan's distance leaves no trace: the value from the
    // grab returns. After that the dragged value stays.
    if (!moveTold_) setValue(valueAtGrab_);
}

void Slider::drawRect(GraphicsContext& context, const Rect&) {
    double x = positionOfValue(presentationValue());
    // One image for any of the three parts turns the own skin off completely; parts without an
    // image are then left out.
    if (thumbImageForState(state()) || minimumTrackImageForState(state()) || maximumTrackImageForState(state())) {
        drawImages(context, x);
    } else {
        drawOwnSkin(context, x);
    }
}

// Each track runs from its end of the bounds to the thumb's middle, its
// own height centred; the thumb is drawn over them at its own size.
void Slider::drawImages(GraphicsContext& context, double x) {
    Rect b = bounds();
    auto track = [&](const std::shared_ptr<DrawableImage>& image, double from, double to) {
        // At either end of the range a track may have no length left, and is then skipped.
        if (!image || to <= from) return;
        double height = image->size().height;
        context.drawImage(*image, {from, b.midY() - height / 2, to - from, height});
    };
    track(minimumTrackImageForState(state()), b.minX(), x);
    track(maximumTrackImageForState(state()), x, b.maxX());
    if (auto thumb = thumbImageForState(state())) {
        Size size = thumb->size();
        context.drawImage(*thumb, {x - size.width / 2, b.midY() - size.height / 2, size.width, size.height});
    }
}

void Slider::drawOwnSkin(GraphicsContext& context, double x) {
    Rect b = bounds();
    // Half a thumb in at each side, the track spans just the travel of the thumb's middle, so x
    // lies within it and neither part gets a negative width in bounds wider than the thumb. This
    // skin is drawn only without a thumb image, when thumbWidth is kThumbSize too.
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
    // A corner radius of half the side makes the square a circle.
    context.addRoundedRect({x - kThumbSize / 2, b.midY() - kThumbSize / 2, kThumbSize, kThumbSize}, kThumbSize / 2);
    context.drawPath();
}

}  // namespace hv
