#pragma once

#include "View.h"

namespace hv {

// The soft white glow the platform shows over a button a finger holds down
// when the button asks for it: a disc of light centred on the button,
// brightest in its middle. It takes no touches.
class TouchGlowView : public View {
public:
    static constexpr double kRadius = 20;

    TouchGlowView();
    std::string className() const override { return "TouchGlowView"; }
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
};

}  // namespace hv
