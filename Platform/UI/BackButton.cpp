/*
 * Adds a chevron to the ordinary button by making its fitted size wider, shifting its title and
 * drawing in the space gained. All three steps share kChevronWidth, so they must change together.
 */
#include "BackButton.h"

#include "GraphicsContext.h"
#include "Label.h"

namespace hv {

namespace {

constexpr double kChevronHalfHeight = 6;
constexpr double kChevronDepth = 5;
constexpr double kChevronLine = 2.5;

}  // namespace

BackButton::BackButton(const Rect& frame, ButtonType type) : Button(frame, type) {}

// The title moves right to make room for the chevron in front of it.
void BackButton::layoutSubviews() {
    Button::layoutSubviews();
    Rect title = titleLabel().frame();
    // The button grows by 12 but the title shifts by 6: for a centred title the extra width
    // already leaves 6 on each side, so the shift puts all 12 in front.
    titleLabel().setFrame(title.offsetBy(kChevronWidth / 2, 0));
}

Size BackButton::sizeThatFits(Size size) const {
    Size fitted = Button::sizeThatFits(size);
    return {fitted.width + kChevronWidth, fitted.height};
}

void BackButton::drawRect(GraphicsContext& context, const Rect& rect) {
    if (backgroundImageForState(state())) Button::drawRect(context, rect);
    // Half the line's width keeps the stroke inside the reserved space: with the title at x = 30
    // the tip is at 19.25 and the arms end at 24.25.
    double tip = titleLabel().frame().minX() - kChevronWidth + kChevronLine / 2;
    double middle = bounds().midY();
    context.setStrokeColor(titleColorForState(state()));
    context.setLineWidth(kChevronLine);
    context.setLineCap(LineCap::Round);
    context.beginPath();
    context.moveTo({tip + kChevronDepth, middle - kChevronHalfHeight});
    context.addLineTo({tip, middle});
    context.addLineTo({tip + kChevronDepth, middle + kChevronHalfHeight});
    context.strokePath();
}

}  // namespace hv
