#pragma once

#include "PopoverPlacement.h"
#include "View.h"

namespace hv {

// A shown popover's arrow: a triangle in the frame's colour filling its
// bounds, its tip at the middle of the side it points to. Main thread only.
class PopoverArrowView : public View {
public:
    PopoverArrowView(PopoverArrowDirection direction, const Color& color);
    std::string className() const override { return "PopoverArrowView"; }
    std::string dumpedState() const override;

    PopoverArrowDirection direction() const { return direction_; }
    void setDirection(PopoverArrowDirection direction);
    // Where it points, in its superview's coordinates.
    Point tip() const;

    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    Point tipIn(const Rect& box) const;

    PopoverArrowDirection direction_;
    Color color_;
};

}  // namespace hv
