/*
 * Fills the area behind a row with a vertical gradient chosen by the selection style, resizing
 * with its parent and taking no touches itself.
 */
#include "TableCellSelectionView.h"

#include "Gradient.h"
#include "GraphicsContext.h"

namespace hv {

TableCellSelectionView::TableCellSelectionView() {
    setUserInteractionEnabled(false);
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

void TableCellSelectionView::setStyle(TableViewCellSelectionStyle style) {
    if (style_ == style) return;
    style_ = style;
    setNeedsDisplay();
}

void TableCellSelectionView::drawRect(GraphicsContext& context, const Rect&) {
    // Both gradients are built on the first draw and shared by every instance.
    static const Gradient blue({Color::rgb255(5, 140, 245), Color::rgb255(1, 93, 230)}, {0, 1});
    static const Gradient gray({Color::white(0.82), Color::white(0.66)}, {0, 1});
    Rect b = bounds();
    context.clipToRect(b);
    // Any style other than Gray gets the blue.
    context.drawLinearGradient(style_ == TableViewCellSelectionStyle::Gray ? gray : blue, {b.minX(), b.minY()},
                               {b.minX(), b.maxY()}, true);
}

}  // namespace hv
