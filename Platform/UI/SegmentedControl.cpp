#include "SegmentedControl.h"

#include "Font.h"
#include "GraphicsContext.h"
#include "StringDrawing.h"
#include "Touch.h"

namespace hv {

SegmentedControl::SegmentedControl(const std::vector<std::string>& items, const Rect& frame)
    : Control(frame), titles_(items), enabled_(items.size(), true) {}

std::string SegmentedControl::displayedText() const {
    std::string text;
    for (const auto& title : titles_) text += (text.empty() ? "" : "|") + title;
    return text;
}

void SegmentedControl::setTitle(const std::string& title, int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    titles_[size_t(index)] = title;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
    setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegment(int index) const {
    return index >= 0 && index < numberOfSegments() && enabled_[size_t(index)];
}

void SegmentedControl::setEnabledForSegment(bool enabled, int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    enabled_[size_t(index)] = enabled;
    setNeedsDisplay();
}

Rect SegmentedControl::segmentRect(int index) const {
    double width = titles_.empty() ? 0 : bounds().width() / double(titles_.size());
    return {bounds().minX() + width * index, bounds().minY(), width, bounds().height()};
}

void SegmentedControl::endTracking(const Touch& touch) {
    Point p = touch.locationInView(this);
    for (int index = 0; index < numberOfSegments(); ++index) {
        if (!segmentRect(index).contains(p) || !isEnabledForSegment(index)) continue;
        setSelectedSegmentIndex(momentary_ ? kNoSegment : index);
        sendActionsForControlEvents(ValueChanged);
        return;
    }
}

void SegmentedControl::drawRect(GraphicsContext& context, const Rect&) {
    auto font = Font::boldSystemFontOfSize(13);
    for (int index = 0; index < numberOfSegments(); ++index) {
        Rect segment = segmentRect(index).insetBy(0.5, 0.5);
        bool chosen = index == selected_;
        context.setFillColor(chosen ? Color::rgb(0.2, 0.45, 0.85) : Color::white(0.96));
        context.setStrokeColor(Color::white(0.55));
        context.setLineWidth(1);
        context.beginPath();
        context.addRect(segment);
        context.drawPath();
        double textHeight = font->lineHeight();
        Rect text{segment.minX(), segment.midY() - textHeight / 2, segment.width(), textHeight};
        context.setFillColor(chosen ? Color::whiteColor() : Color::white(isEnabledForSegment(index) ? 0.2 : 0.6));
        drawInRect(context, titles_[size_t(index)], text, *font, LineBreakMode::TailTruncation, TextAlignment::Center);
    }
}

}  // namespace hv
