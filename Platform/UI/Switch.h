#pragma once

#include "Control.h"

namespace hv {

// The platform's on/off switch (94 x 27): a tap flips it and sends
// ValueChanged.
class Switch : public Control {
public:
    explicit Switch(const Rect& frame = {});
    std::string className() const override { return "Switch"; }
    std::string displayedText() const override { return on_ ? "ON" : "OFF"; }
    std::string accessibilityValue() const override { return on_ ? "1" : "0"; }
    bool isOn() const { return on_; }
    void setOn(bool on);
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    static constexpr Size kSize{94, 27};

protected:
    void endTracking(const Touch& touch) override;

private:
    bool on_ = false;
};

}  // namespace hv
