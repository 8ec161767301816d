#include "PopoverPlacement.h"

#include <algorithm>

namespace hv {

namespace {

// A room narrower or lower than this holds no popover: its arrow needs an
// edge as long as its base and the room it keeps from either corner.
constexpr double kSmallestRoom = 2 * (PopoverPlacement::kCornerKeep + PopoverPlacement::kArrowHalfBase);
constexpr PopoverArrowDirection kSidesInOrder[] = {PopoverArrowUp, PopoverArrowDown, PopoverArrowLeft,
                                                   PopoverArrowRight};

// The part of the area on the arrow's side of the anchor, an arrow's
// length away from it.
Rect roomFor(PopoverArrowDirection arrow, const Rect& anchor, const Rect& area) {
    const double gap = PopoverPlacement::kArrowLength;
    switch (arrow) {
        case PopoverArrowUp: {
            double top = std::max(anchor.maxY() + gap, area.minY());
            return {area.minX(), top, area.width(), area.maxY() - top};
        }
        case PopoverArrowDown: {
            double bottom = std::min(anchor.minY() - gap, area.maxY());
            return {area.minX(), area.minY(), area.width(), bottom - area.minY()};
        }
        case PopoverArrowLeft: {
            double left = std::max(anchor.maxX() + gap, area.minX());
            return {left, area.minY(), area.maxX() - left, area.height()};
        }
        default: {
            double right = std::min(anchor.minX() - gap, area.maxX());
            return {area.minX(), area.minY(), right - area.minX(), area.height()};
        }
    }
}

Size cutTo(Size asked, Size room) {
    return {std::clamp(asked.width, 0.0, std::max(room.width, 0.0)),
            std::clamp(asked.height, 0.0, std::max(room.height, 0.0))};
}

double areaOf(Size size) { return size.width * size.height; }

// Against the anchor's side of the room, centred on the anchor along it as
// far as the room allows.
Rect frameIn(const Rect& room, Size size, PopoverArrowDirection arrow, const Rect& anchor) {
    double x = std::clamp(anchor.midX() - size.width / 2, room.minX(), room.maxX() - size.width);
    double y = std::clamp(anchor.midY() - size.height / 2, room.minY(), room.maxY() - size.height);
    if (arrow == PopoverArrowUp) y = room.minY();
    if (arrow == PopoverArrowDown) y = room.maxY() - size.height;
    if (arrow == PopoverArrowLeft) x = room.minX();
    if (arrow == PopoverArrowRight) x = room.maxX() - size.width;
    return {{x, y}, size};
}

}  // namespace

// The side that shows the most of the content wins; among sides that show
// as much, the roomiest, then the first in the platform's order. With no
// room on any allowed side it lies over the anchor, without an arrow.
PopoverPlacement PopoverPlacement::place(const Rect& anchor, const Rect& area, Size asked, unsigned directions) {
    PopoverPlacement best;
    double bestShown = -1;
    double bestRoom = -1;
    for (PopoverArrowDirection arrow : kSidesInOrder) {
        if (!(directions & arrow)) continue;
        Rect room = roomFor(arrow, anchor, area);
        if (room.width() < kSmallestRoom || room.height() < kSmallestRoom) continue;
        Size size = cutTo(asked, room.size);
        double shown = areaOf(size);
        double roomy = areaOf(room.size);
        if (shown < bestShown || (shown == bestShown && roomy <= bestRoom)) continue;
        best.frame = frameIn(room, size, arrow, anchor);
        best.arrow = arrow;
        bestShown = shown;
        bestRoom = roomy;
    }
    if (best.arrow != PopoverArrowUnknown) {
        best.putArrow(anchor);
        return best;
    }
    Size size = cutTo(asked, area.size);
    best.frame = {{area.midX() - size.width / 2, area.midY() - size.height / 2}, size};
    return best;
}

// The arrow's middle on the anchor's middle, held to the straight part of
// the frame's edge.
void PopoverPlacement::putArrow(const Rect& anchor) {
    const double inset = kCornerKeep + kArrowHalfBase;
    auto along = [inset](double middle, double low, double high) {
        return low + inset <= high - inset ? std::clamp(middle, low + inset, high - inset) : (low + high) / 2;
    };
    if (arrow == PopoverArrowUp || arrow == PopoverArrowDown) {
        double x = along(anchor.midX(), frame.minX(), frame.maxX());
        double y = arrow == PopoverArrowUp ? frame.minY() - kArrowLength : frame.maxY();
        arrowFrame = {x - kArrowHalfBase, y, 2 * kArrowHalfBase, kArrowLength};
    } else {
        double y = along(anchor.midY(), frame.minY(), frame.maxY());
        double x = arrow == PopoverArrowLeft ? frame.minX() - kArrowLength : frame.maxX();
        arrowFrame = {x, y - kArrowHalfBase, kArrowLength, 2 * kArrowHalfBase};
    }
}

}  // namespace hv
