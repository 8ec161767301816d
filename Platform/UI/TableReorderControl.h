#pragma once

#include "Control.h"

namespace hv {

// The reorder control at the right of a movable row while its table edits:
// three grey lines. Dragging it moves the row: it sends the control events
// of its touch (down, drag, up or cancel) and keeps where the finger is.
class TableReorderControl : public Control {
public:
    static constexpr double kWidth = 38;

    TableReorderControl();
    std::string className() const override { return "TableReorderControl"; }
    // Where the finger is, in window coordinates.
    Point touchLocation() const { return touchLocation_; }

    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

protected:
    bool beginTracking(const Touch& touch) override;
    void continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;

private:
    Point touchLocation_;
};

}  // namespace hv
