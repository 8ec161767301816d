/*
 * Lays out a row of equally wide segments, draws them and turns a tap into a selection. Layout,
 * hit testing and drawing take their geometry from segmentRect, so a segment is tapped exactly
 * where it is drawn. Taps and selection from code both go through select, which reports whether
 * the index really changed and sends nothing itself; the callers decide about ValueChanged. A
 * segment's title, image, enabled flag and label-carrying subview share one vector entry, so one
 * index addresses them together.
 */
#include "SegmentedControl.h"

#include <algorithm>

#include "DrawableImage.h"
#include "Font.h"
#include "GraphicsContext.h"
#include "NavigationBar.h"
#include "StringDrawing.h"
#include "Touch.h"

namespace hv {

namespace {

constexpr double kImageInset = 4;

bool sendsForProgrammaticSelection = false;

// Scales the three colour channels and keeps the alpha: a red of 0.5 with factor 0.7 becomes 0.35.
Color shaded(const Color& color, double factor) {
    return Color::rgb(color.red * factor, color.green * factor, color.blue * factor, color.alpha);
}

// The image at its own size in the middle of the segment, made smaller to
// fit when it is larger.
Rect centredImageRect(Size image, const Rect& segment) {
    Rect room = segment.insetBy(kImageInset, kImageInset);
    // The 1.0 keeps a small image from being enlarged, and the lower bound of 1 on each side keeps
    // an empty image from dividing by zero. With room for 52 by 22, an image of 104 by 22 gets the
    // scale 0.5 and is drawn 52 by 11.
    double scale =
        std::min({1.0, room.width() / std::max(image.width, 1.0), room.height() / std::max(image.height, 1.0)});
    Size size{image.width * scale, image.height * scale};
    return {segment.midX() - size.width / 2, segment.midY() - size.height / 2, size.width, size.height};
}

}  // namespace

SegmentedControl::SegmentedControl(const std::vector<std::string>& items, const Rect& frame)
    : Control(frame), tint_(NavigationBar::defaultTintColor()) {
    // The count grows with each pass, so every title lands at the end and the given order is kept.
    for (const auto& title : items) insertSegment(title, nullptr, numberOfSegments());
}

std::string SegmentedControl::displayedText() const {
    std::string text;
    // A segment showing an image adds an empty title but keeps its separator, so a title, an image
    // and a title read as "A||C".
    for (size_t index = 0; index < segments_.size(); ++index) text += (index ? "|" : "") + segments_[index].title;
    return text;
}

void SegmentedControl::setTitle(const std::string& title, int index) {
    if (!isSegment(index)) return;
    segments_[size_t(index)].title = title;
    segments_[size_t(index)].image = nullptr;
    setNeedsDisplay();
}

std::shared_ptr<DrawableImage> SegmentedControl::imageForSegment(int index) const {
    return isSegment(index) ? segments_[size_t(index)].image : nullptr;
}

void SegmentedControl::setImage(std::shared_ptr<DrawableImage> image, int index) {
    if (!isSegment(index)) return;
    segments_[size_t(index)].image = std::move(image);
    segments_[size_t(index)].title.clear();
    setNeedsDisplay();
}

// The platform slides the segments apart; here the new one shows at once.
void SegmentedControl::insertSegmentWithImage(std::shared_ptr<DrawableImage> image, int index, bool /*animated*/) {
    // insertSegment uses the index unchecked as an iterator offset, so it must be brought into
    // range here: with three segments, 9 becomes 3 (append) and -1 becomes 0.
    insertSegment({}, std::move(image), std::clamp(index, 0, numberOfSegments()));
}

void SegmentedControl::insertSegment(std::string title, std::shared_ptr<DrawableImage> image, int index) {
    auto view = std::make_shared<View>();
    addSubview(view);
    segments_.insert(segments_.begin() + index, {std::move(title), std::move(image), true, std::move(view)});
    // Keeps the same segment selected, so no ValueChanged is due. With segment 1 selected,
    // inserting at 1 moves the selection to 2, while inserting at 2 leaves it at 1.
    if (selected_ != kNoSegment && selected_ >= index) ++selected_;
    // One more segment makes all the others narrower, so every subview's frame is renewed, not
    // just the new one's.
    layoutSubviews();
}

std::string SegmentedControl::accessibilityLabelForSegment(int index) const {
    return isSegment(index) ? segments_[size_t(index)].view->accessibilityLabel() : std::string();
}

void SegmentedControl::setAccessibilityLabelForSegment(const std::string& label, int index) {
    if (isSegment(index)) segments_[size_t(index)].view->setAccessibilityLabel(label);
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // select stands first in the condition because it must run whatever the switch says; the
    // switch only decides about the event.
    if (select(index) && sendsForProgrammaticSelection) sendActionsForControlEvents(ValueChanged);
}

bool SegmentedControl::select(int index) {
    // An index outside the row clears the selection instead of being ignored: with three segments,
    // 3 and -1 both end as kNoSegment. Whether a segment is enabled isn't asked here, so code can
    // select one that a tap can't.
    int chosen = isSegment(index) ? index : kNoSegment;
    if (chosen == selected_) return false;
    selected_ = chosen;
    setNeedsDisplay();
    return true;
}

void SegmentedControl::setSendsValueChangedForProgrammaticSelection(bool sends) {
    // One flag for all controls in the process; it stays as set until the next call.
    sendsForProgrammaticSelection = sends;
}

bool SegmentedControl::sendsValueChangedForProgrammaticSelection() { return sendsForProgrammaticSelection; }

bool SegmentedControl::isEnabledForSegment(int index) const {
    return isSegment(index) && segments_[size_t(index)].enabled;
}

void SegmentedControl::setEnabledForSegment(bool enabled, int index) {
    if (!isSegment(index)) return;
    // Disabling the selected segment leaves it selected.
    segments_[size_t(index)].enabled = enabled;
    setNeedsDisplay();
}

Rect SegmentedControl::segmentRect(int index) const {
    // Without segments the width is 0 rather than a division by zero. In bounds 300 wide from 0,
    // three segments are 100 wide each and index 2 starts at 200.
    double width = segments_.empty() ? 0 : bounds().width() / double(segments_.size());
    return {bounds().minX() + width * index, bounds().minY(), width, bounds().height()};
}

void SegmentedControl::setSegmentedControlStyle(SegmentedControlStyle style) {
    style_ = style;
    // Only the bar style touches the frame; going back to the plain style keeps the 30 points.
    if (style == SegmentedControlStyle::Bar) {
        Rect shaped = frame();
        shaped.size.height = kBarHeight;
        setFrame(shaped);
    }
    setNeedsDisplay();
}

void SegmentedControl::setTintColor(const Color& tint) {
    tint_ = tint;
    setNeedsDisplay();
}

void SegmentedControl::layoutSubviews() {
    for (int index = 0; index < numberOfSegments(); ++index) {
        segments_[size_t(index)].view->setFrame(segmentRect(index));
    }
}

void SegmentedControl::endTracking(const Touch& touch) {
    Point p = touch.locationInView(this);
    for (int index = 0; index < numberOfSegments(); ++index) {
        // A tap on a disabled segment, or a touch lifted outside the row, matches nothing: the
        // loop runs out, and neither the selection changes nor an action is sent.
        if (!segmentRect(index).contains(p) || !isEnabledForSegment(index)) continue;
        // A momentary control's action reads the segment tapped, as any
        // control's does; the segment is let go of once the action is done.
        auto keep = weak_from_this().lock();
        // The result is ignored on purpose: tapping the segment already selected sends
        // ValueChanged again.
        select(index);
        // An action may drop the control's last owner; the reference held in keep lets momentary_
        // be read afterwards.
        sendActionsForControlEvents(ValueChanged);
        if (momentary_) select(kNoSegment);
        return;
    }
}

void SegmentedControl::drawRect(GraphicsContext& context, const Rect&) {
    for (int index = 0; index < numberOfSegments(); ++index) drawSegment(context, index);
}

void SegmentedControl::drawSegment(GraphicsContext& context, int index) {
    const Segment& segment = segments_[size_t(index)];
    // Half a point in from each edge, the one-point outline stays inside the segment: from 0 to
    // 100 the line runs at 0.5 and 99.5.
    Rect area = segmentRect(index).insetBy(0.5, 0.5);
    bool chosen = index == selected_;
    bool bar = style_ == SegmentedControlStyle::Bar;
    Color plainFill = chosen ? Color::rgb(0.2, 0.45, 0.85) : Color::white(0.96);
    context.setFillColor(bar ? shaded(tint_, chosen ? 0.7 : 1.0) : plainFill);
    context.setStrokeColor(bar ? shaded(tint_, 0.6) : Color::white(0.55));
    context.setLineWidth(1);
    context.beginPath();
    context.addRect(area);
    context.drawPath();
    if (segment.image) return context.drawImage(*segment.image, centredImageRect(segment.image->size(), area));
    auto font = Font::boldSystemFontOfSize(bar ? 12 : 13);
    double textHeight = font->lineHeight();
    // A box one line high, centred on the segment: with the middle at 15 and a line height of 16,
    // its top is at 7.
    Rect text{area.minX(), area.midY() - textHeight / 2, area.width(), textHeight};
    Color plainText = chosen ? Color::whiteColor() : Color::white(segment.enabled ? 0.2 : 0.6);
    context.setFillColor(bar ? Color::white(1, segment.enabled ? 1 : 0.5) : plainText);
    drawInRect(context, segment.title, text, *font, LineBreakMode::TailTruncation, TextAlignment::Center);
}

}  // namespace hv
