/*
 * Draws a row's checkmark or right-pointing chevron as a single stroke through three points. The
 * type given at construction fixes the size, shape and accessibility label, so the highlight is
 * the only state that changes later. A real change of it asks for a redraw, and drawRect then
 * picks the colour.
 */
#include "TableCellAccessory.h"

#include "GraphicsContext.h"

namespace hv {

namespace {

constexpr Size kChevronSize{10, 14};
constexpr Size kCheckmarkSize{15, 14};

}  // namespace

TableCellAccessory::TableCellAccessory(TableViewCellAccessoryType type) : type_(type) {
    Size size = type == TableViewCellAccessoryType::Checkmark ? kCheckmarkSize : kChevronSize;
    setFrame({0, 0, size.width, size.height});
    setUserInteractionEnabled(false);
    setAccessibilityLabel(type == TableViewCellAccessoryType::Checkmark ? "Checkmark" : "Disclosure");
}

void TableCellAccessory::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void TableCellAccessory::drawRect(GraphicsContext& context, const Rect&) {
    Rect b = bounds();
    bool checkmark = type_ == TableViewCellAccessoryType::Checkmark;
    Color color = highlighted_ ? Color::whiteColor() : checkmark ? Color::rgb255(50, 79, 133) : Color::white(0.5);
    context.setStrokeColor(color);
    context.setLineWidth(3);
    context.beginPath();
    if (checkmark) {
        // Each point is inset by at least half the 3 point line width, leaving room for the
        // stroke's thickness. In a 15 by 14 view it runs through (1.5, 7), (5.5, 12) and (13.5,
        // 1.5).
        context.moveTo({b.minX() + 1.5, b.midY()});
        context.addLineTo({b.minX() + 5.5, b.maxY() - 2});
        context.addLineTo({b.maxX() - 1.5, b.minY() + 1.5});
    } else {
        context.moveTo({b.minX() + 1.5, b.minY() + 1.5});
        context.addLineTo({b.maxX() - 2, b.midY()});
        context.addLineTo({b.minX() + 1.5, b.maxY() - 1.5});
    }
    context.strokePath();
}

}  // namespace hv
