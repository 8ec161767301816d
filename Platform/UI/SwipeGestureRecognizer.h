#pragma once

#include "GestureRecognizer.h"

namespace hv {

enum SwipeDirection : unsigned { SwipeRight = 1, SwipeLeft = 2, SwipeUp = 4, SwipeDown = 8 };

// A quick stroke of at least 50 points in one of the allowed directions.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    static constexpr double kMinimumDistance = 50;

private:
    bool strokeDone(const Touch& touch) const;
    unsigned direction_ = SwipeRight;
};

}  // namespace hv
