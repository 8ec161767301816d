/*
 * Lays out a button as a list row, fitting the icon into a fixed slot and giving the title the
 * width that is left.
 */
#include "HVUISplitMenuRow.h"

#include <algorithm>

#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

namespace hv {

HVUISplitMenuRow::HVUISplitMenuRow(const Rect& frame) : Button(frame) {
    titleLabel().setTextAlignment(TextAlignment::Left);
    titleLabel().setLineBreakMode(LineBreakMode::TailTruncation);
    // A long title shrinks to kSmallestFontSize first and is cut at its end only if still too
    // wide.
    titleLabel().setAdjustsFontSizeToFitWidth(true);
    titleLabel().setMinimumFontSize(kSmallestFontSize);
    imageView().setContentMode(ContentMode::ScaleAspectFit);
}

void HVUISplitMenuRow::layoutSubviews() {
    const Rect b = bounds();
    const DrawableImage* icon = imageView().image().get();
    Size iconSize = icon ? icon->size() : Size{};
    // A server's icon may come at any size; it never grows past its slot
    // nor out of the row.
    const double slot = std::min(kIconSlot, b.height());
    // A 100 by 50 icon in a row 40 high gets min(1, 0.28, 0.56) = 0.28 and becomes 28 by 14.
    // Without an icon both tests avoid dividing by zero.
    const double scale = std::min({1.0, iconSize.width > 0 ? slot / iconSize.width : 1.0,
                                   iconSize.height > 0 ? slot / iconSize.height : 1.0});
    iconSize = {iconSize.width * scale, iconSize.height * scale};
    const double slotX = b.minX() + kMargin;
    imageView().setFrame({slotX + (kIconSlot - iconSize.width) / 2, b.midY() - iconSize.height / 2, iconSize.width,
                          iconSize.height});
    // Measured from the full slot, not the icon: in a row 240 wide the title starts at 46 and is
    // 184 wide.
    const double titleX = slotX + kIconSlot + kIconGap;
    titleLabel().setFrame({titleX, b.minY(), std::max(b.maxX() - kMargin - titleX, 0.0), b.height()});
}

}  // namespace hv
