/*
 * Paints a round row button in three layers: a white disc, a smaller coloured disc and a white
 * glyph. The kind picks colour and glyph, while the turned state affects only the Delete glyph.
 * The setters store state and ask for a redraw, and drawRect reads that state when it runs.
 */
#include "TableCellButton.h"

#include <cmath>

#include "GraphicsContext.h"

namespace hv {

namespace {

constexpr double kRing = 2;
constexpr double kBarLength = 11;
constexpr double kBarWidth = 3;

}  // namespace

TableCellButton::TableCellButton(Kind kind) : Control(Rect{0, 0, kDiameter, kDiameter}), kind_(kind) {
    // Goes through the setter because the accessibility label also depends on the kind.
    setKind(kind);
}

void TableCellButton::setKind(Kind kind) {
    kind_ = kind;
    setAccessibilityLabel(kind == Kind::Delete ? "Delete" : kind == Kind::Insert ? "Insert" : "More Info");
    setNeedsDisplay();
}

void TableCellButton::setTurned(bool turned) {
    if (turned_ == turned) return;
    turned_ = turned;
    setNeedsDisplay();
}

Color TableCellButton::fill() const {
    Color base = kind_ == Kind::Delete   ? Color::rgb255(222, 40, 33)
                 : kind_ == Kind::Insert ? Color::rgb255(58, 170, 52)
                                         : Color::rgb255(36, 112, 216);
    // Highlighted, each channel drops to 70 percent: a red of 222 becomes about 155.
    if (!isHighlighted()) return base;
    return Color::rgb(base.red * 0.7, base.green * 0.7, base.blue * 0.7);
}

void TableCellButton::drawRect(GraphicsContext& context, const Rect&) {
    Rect b = bounds();
    Point center{b.midX(), b.midY()};
    // Taken from the constant and not the bounds, so a larger frame centres the same circle.
    // Radius 11 under radius 9 leaves a 2 point white ring.
    double radius = kDiameter / 2;
    context.setFillColor(Color::whiteColor());
    context.beginPath();
    context.addArc(center, radius, 0, 2 * M_PI, false);
    context.fillPath();
    context.setFillColor(fill());
    context.beginPath();
    context.addArc(center, radius - kRing, 0, 2 * M_PI, false);
    context.fillPath();
    drawGlyph(context, center);
}

void TableCellButton::drawGlyph(GraphicsContext& context, Point center) const {
    context.setFillColor(Color::whiteColor());
    // Both bars share one centre, so filling both makes the plus. Around (11, 11) this one spans x
    // 5.5 to 16.5 and y 9.5 to 12.5.
    Rect across{center.x - kBarLength / 2, center.y - kBarWidth / 2, kBarLength, kBarWidth};
    Rect upright{center.x - kBarWidth / 2, center.y - kBarLength / 2, kBarWidth, kBarLength};
    switch (kind_) {
        case Kind::Delete: context.fillRect(turned_ ? upright : across); break;
        case Kind::Insert:
            context.fillRect(across);
            context.fillRect(upright);
            break;
        case Kind::DetailDisclosure:
            context.setStrokeColor(Color::whiteColor());
            context.setLineWidth(kBarWidth);
            context.beginPath();
            context.moveTo({center.x - 2, center.y - 5});
            context.addLineTo({center.x + 3, center.y});
            context.addLineTo({center.x - 2, center.y + 5});
            context.strokePath();
            break;
    }
}

}  // namespace hv
