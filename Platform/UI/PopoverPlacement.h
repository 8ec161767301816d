#pragma once

#include "Geometry.h"

namespace hv {

// Sides the popover's arrow may point to (it sits on the opposite side).
enum PopoverArrowDirection : unsigned {
    PopoverArrowUp = 1 << 0,
    PopoverArrowDown = 1 << 1,
    PopoverArrowLeft = 1 << 2,
    PopoverArrowRight = 1 << 3,
    PopoverArrowAny = 0xF,
    // Shown without an arrow: no allowed side had room.
    PopoverArrowUnknown = 0xFFFFFFFF,
};

// Where a popover goes, as the platform's do: beside its anchor on the
// allowed side with the most room, never over the anchor, within the area
// it may use, cut to that room (its content scrolls), its arrow pointing at
// the anchor's middle as far as the frame's edge, short of its corners,
// reaches.
struct PopoverPlacement {
    static constexpr double kArrowLength = 12;
    static constexpr double kArrowHalfBase = 13;
    // How far the arrow's base keeps from the frame's corners.
    static constexpr double kCornerKeep = 8;

    static PopoverPlacement place(const Rect& anchor, const Rect& area, Size asked, unsigned directions);

    Rect frame;
    PopoverArrowDirection arrow = PopoverArrowUnknown;
    // Empty when there is no arrow.
    Rect arrowFrame;

private:
    void putArrow(const Rect& anchor);
};

}  // namespace hv
