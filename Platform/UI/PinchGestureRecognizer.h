#pragma once

#include "GestureRecognizer.h"

namespace hv {

// Two fingers moving apart or together; scale is the ratio of their
// distance now to their distance when the second went down.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    double scale() const { return scale_; }
    // The gesture goes on from this scale: later movements multiply it.
    void setScale(double scale);
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void reset() override;

private:
    double distance() const;
    double startDistance_ = 0;
    double scale_ = 1;
};

}  // namespace hv
