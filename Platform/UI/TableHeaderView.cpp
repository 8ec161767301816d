/*
 * Draws a section title twice, one point apart, so that the lower copy reads as a shadow. The
 * style, fixed at construction, selects font, margin and colours, and decides whether a gradient
 * bar is painted first. A changed title asks for a redraw.
 */
#include "TableHeaderView.h"

#include "Font.h"
#include "Gradient.h"
#include "GraphicsContext.h"
#include "StringDrawing.h"

namespace hv {

namespace {

constexpr double kPlainMargin = 12;
constexpr double kGroupedMargin = 10;

}  // namespace

// The bar is partly transparent and the grouped style paints no background, so what lies behind
// shows through.
TableHeaderView::TableHeaderView(TableViewStyle style) : style_(style) { setOpaque(false); }

void TableHeaderView::setTitle(const std::string& title) {
    if (title_ == title) return;
    title_ = title;
    setNeedsDisplay();
}

void TableHeaderView::drawBar(GraphicsContext& context) const {
    static const Gradient bar({Color::rgb255(146, 160, 171, 0.92), Color::rgb255(185, 193, 200, 0.92)}, {0, 1});
    Rect b = bounds();
    // Saving the state confines the clip to the gradient, leaving the line and the title free of
    // it.
    context.saveGState();
    context.clipToRect(b);
    context.drawLinearGradient(bar, {b.minX(), b.minY()}, {b.minX(), b.maxY()}, true);
    context.restoreGState();
    context.setFillColor(Color::rgb255(113, 125, 133));
    context.fillRect({b.minX(), b.maxY() - 1, b.width(), 1});
}

void TableHeaderView::drawRect(GraphicsContext& context, const Rect&) {
    bool plain = style_ == TableViewStyle::Plain;
    if (plain) drawBar(context);
    static const auto plainFont = Font::boldSystemFontOfSize(18);
    static const auto groupedFont = Font::boldSystemFontOfSize(17);
    const Font& font = plain ? *plainFont : *groupedFont;
    double margin = plain ? kPlainMargin : kGroupedMargin;
    Rect b = bounds();
    // Centred vertically, with the margin taken off both sides: a plain header 320 wide gives the
    // text 296, starting at x 12.
    Rect text{b.minX() + margin, b.midY() - font.lineHeight() / 2, b.width() - 2 * margin, font.lineHeight()};
    // The shadow, then the title over it.
    context.setFillColor(plain ? Color::white(0, 0.44) : Color::whiteColor());
    drawInRect(context, title_, text.offsetBy(0, 1), font, LineBreakMode::TailTruncation);
    context.setFillColor(plain ? Color::whiteColor() : Color::rgb255(76, 86, 108));
    drawInRect(context, title_, text, font, LineBreakMode::TailTruncation);
}

}  // namespace hv
