/*
 * Draws the grip's lines and stores the touch position at each step of a drag, so that whoever
 * gets its control events can read the finger's place from touchLocation.
 */
#include "TableReorderControl.h"

#include "GraphicsContext.h"
#include "Touch.h"

namespace hv {

namespace {

constexpr double kLineLength = 18;
constexpr double kLineWidth = 2;
constexpr double kLineSpacing = 5;

}  // namespace

TableReorderControl::TableReorderControl() : Control(Rect{0, 0, kWidth, 44}) { setAccessibilityLabel("Reorder"); }

bool TableReorderControl::beginTracking(const Touch& touch) {
    touchLocation_ = touch.locationInWindow;
    return true;
}

void TableReorderControl::continueTracking(const Touch& touch) { touchLocation_ = touch.locationInWindow; }

void TableReorderControl::endTracking(const Touch& touch) { touchLocation_ = touch.locationInWindow; }

void TableReorderControl::drawRect(GraphicsContext& context, const Rect&) {
    Rect b = bounds();
    context.setFillColor(Color::white(0.6));
    for (int line = -1; line <= 1; ++line) {
        // In a control 44 high the middle is 22, so the lines start at 16, 21 and 26, each 2 high.
        double y = b.midY() + line * kLineSpacing - kLineWidth / 2;
        context.fillRect({b.midX() - kLineLength / 2, y, kLineLength, kLineWidth});
    }
}

}  // namespace hv
