#pragma once

#include "Platform/UI/Button.h"

namespace hv {

// One row of the tab container's menu column, laid out as a list row rather
// than a centred button: the tab's icon in a square slot at the left (a
// larger icon scaled down into it), the title left aligned beside it and
// kept inside the row, smaller or cut short when it is long. Every title
// starts at the same place, so the column reads as one list. A printed
// tree shows it as the button it is. Main thread only.
class HVUISplitMenuRow : public Button {
public:
    static constexpr double kMargin = 10;
    static constexpr double kIconSlot = 28;
    static constexpr double kIconGap = 8;
    static constexpr double kSmallestFontSize = 13;

    explicit HVUISplitMenuRow(const Rect& frame);
    void layoutSubviews() override;
};

}  // namespace hv
