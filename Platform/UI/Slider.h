#pragma once

#include "Control.h"

namespace hv {

// The platform's slider: a thumb on a track between the minimum and the
// maximum; pressing or dragging moves the value to the finger and sends
// ValueChanged (continuously, or only at the end when not continuous).
class Slider : public Control {
public:
    explicit Slider(const Rect& frame = {});
    std::string className() const override { return "Slider"; }

    double value() const { return value_; }
    void setValue(double value);
    double minimumValue() const { return minimum_; }
    double maximumValue() const { return maximum_; }
    void setRange(double minimum, double maximum);
    void setContinuous(bool continuous) { continuous_ = continuous; }
    // The x of a value on the track, in the bounds.
    double positionOfValue(double value) const;

    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    static constexpr double kThumbSize = 23;

protected:
    bool beginTracking(const Touch& touch) override;
    void continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;

private:
    void moveTo(const Touch& touch);

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 1;
    bool continuous_ = true;
};

}  // namespace hv
