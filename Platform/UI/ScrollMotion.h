#pragma once

#include <vector>

#include "AnimationCurve.h"

namespace hv {

// How a scroll view's offset moves along one axis by itself: after a finger
// lets go, a glide that slows by the deceleration rate and, where it runs
// past an edge, a short overshoot and a bounce back (content let go beyond
// an edge bounces straight back); or an eased move to a point. Positions are
// a function of the time since the start, so where the motion goes and when
// it stops do not depend on how often it is looked at.
class ScrollMotion {
public:
    // The share of its velocity a glide keeps per millisecond.
    static constexpr double kDecelerationRate = 0.998;
    // Points per second: a glide that slows below this stops.
    static constexpr double kMinimumVelocity = 10;
    static constexpr double kOvershootDuration = 0.1;
    static constexpr double kBounceDuration = 0.35;

    // Rests at 0 without moving.
    ScrollMotion() = default;
    // Let go at the position with the velocity (points per second), the
    // content resting between low and high; without bouncing a glide stops
    // at the edge, and the overshoot is at most overshootLimit.
    static ScrollMotion afterRelease(double position, double velocity, double low, double high, bool bounces,
                                     double overshootLimit);
    static ScrollMotion eased(double from, double to, double duration, AnimationCurve curve);

    // Where the motion is the time after its start; once it is over, where it rests.
    double positionAt(double elapsed) const;
    double rest() const { return rest_; }
    // How long it runs (0: it does not move).
    double duration() const;

private:
    struct Segment {
        double duration;
        double from;
        double to;        // of an eased segment
        double velocity;  // of a glide
        bool glide;
        AnimationCurve curve;
        double at(double elapsed) const;
    };
    static ScrollMotion glide(double position, double velocity, double low, double high, bool bounces,
                              double overshootLimit);

    std::vector<Segment> segments_;
    double rest_ = 0;
};

}  // namespace hv
