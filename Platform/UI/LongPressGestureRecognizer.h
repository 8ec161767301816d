#pragma once

#include "Platform/Foundation/TimerEvent.h"
#include "GestureRecognizer.h"

namespace hv {

// A press held still for the minimum duration (0.5 s); it begins then,
// changes as the finger moves and ends when it lifts.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    LongPressGestureRecognizer();
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void reset() override;

private:
    double minimumPressDuration_ = 0.5;
    TimerEvent pressed_;
};

}  // namespace hv
