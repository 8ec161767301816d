#pragma once

#include "Platform/Foundation/TimerEvent.h"
#include "GestureRecognizer.h"

namespace hv {

// A press held still for the minimum duration (0.5 s): a finger moving
// further than the allowable movement (10 points) before then fails it.
// It begins then, changes as the finger moves and ends when it lifts (or is
// cancelled); every change reaches the actions. A secondary click begins it
// at once, as a press held still, until its touch ends.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    LongPressGestureRecognizer();
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    bool takeSecondaryClick(const TouchList& touches) override;
    void reset() override;

private:
    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = kAllowableMovement;
    TimerEvent pressed_;
};

}  // namespace hv
