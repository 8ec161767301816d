#pragma once

#include <cstddef>
#include <vector>

#include "Geometry.h"

namespace hv {

class View;

// Finds which of a view's many subviews may draw over a rectangle without
// visiting them all, so a frame of a long list costs what it shows: the
// subviews' drawn extents (at their model geometry) sorted along the axis
// they spread on. Subviews on the move (a frame animation runs in what they
// draw) and unusually long ones are checked every time. The view marks it
// stale whenever a subview's extent or the order of its subviews changes;
// it is rebuilt at the next look-up.
class SubviewIndex {
public:
    void invalidate() { built_ = false; }
    // The positions, in drawing order, of the subviews of view that may
    // draw over the rectangle (in the view's bounds coordinates).
    std::vector<size_t> positionsMeeting(const View& view, const Rect& rect);

private:
    struct Entry {
        Rect extent;
        size_t position;
    };
    void build(const View& view);
    double low(const Rect& rect) const { return vertical_ ? rect.minY() : rect.minX(); }
    double high(const Rect& rect) const { return vertical_ ? rect.maxY() : rect.maxX(); }

    std::vector<Entry> sorted_;
    std::vector<Entry> long_;
    std::vector<size_t> moving_;
    double longest_ = 0;
    bool vertical_ = true;
    bool built_ = false;
};

}  // namespace hv
