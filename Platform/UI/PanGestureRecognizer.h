#pragma once

#include <vector>

#include "GestureRecognizer.h"

namespace hv {

// Fingers that move: it begins once they have moved a few points from where
// they went down, changes as they move and ends when one lifts. Its
// translation and velocity are those of the fingers' centroid; a finger
// added on the way does not make the translation jump.
class PanGestureRecognizer : public GestureRecognizer {
public:
    // How far the fingers move before a pan begins (and a drag on a control
    // inside a scroll view becomes a scroll): as far as a tap may move.
    static constexpr double kMinimumMovement = kAllowableMovement;
    // The velocity is the movement over this last stretch of time: fingers
    // held still for longer lift with none.
    static constexpr double kVelocityWindow = 0.1;

    // How far the fingers have moved since they went down, in the view's
    // coordinates.
    Point translationInView(const View* view) const;
    // Points per second, in the view's coordinates.
    Point velocityInView(const View* view) const;

    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void reset() override;

private:
    struct Sample {
        double time;
        Point location;
    };
    // A movement in window coordinates as a vector of the view's.
    static Point vectorInView(Point vector, const View* view);
    void record(const TouchList& touches);

    Point start_;
    std::vector<Sample> samples_;
};

}  // namespace hv
