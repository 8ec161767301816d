/*
 * Describes a motion as timed segments and a resting place, and answers positions from the elapsed
 * time alone. afterRelease() chooses between a bounce back, standing still and glide(), which
 * compares when the speed runs out with when the edge is met. Each segment starts where the one
 * before it ends.
 */
#include "ScrollMotion.h"

#include <algorithm>
#include <cmath>

#include "ViewAnimations.h"

namespace hv {

namespace {

// The glide's exponent per second: its velocity is v * exp(kDecay * t).
const double kDecay = 1000 * std::log(ScrollMotion::kDecelerationRate);
// The ease-out curve starts at 1 / 0.58 of its mean speed: an overshoot of
// this share of velocity times duration goes on at the velocity it came with.
constexpr double kOvershootShare = 0.58;

}  // namespace

double ScrollMotion::Segment::at(double elapsed) const {
    // The integral of the decaying velocity. kDecay is about -2, so a glide at 1000 points per
    // second could travel some 499.5 points at most.
    if (glide) return from + velocity * (std::exp(kDecay * elapsed) - 1) / kDecay;
    return interpolate(from, to, animationProgress(curve, elapsed / duration));
}

ScrollMotion ScrollMotion::eased(double from, double to, double duration, AnimationCurve curve) {
    ScrollMotion motion;
    motion.rest_ = to;
    if (from != to) motion.segments_.push_back({duration, from, to, 0, false, curve});
    return motion;
}

ScrollMotion ScrollMotion::afterRelease(double position, double velocity, double low, double high, bool bounces,
                                        double overshootLimit) {
    if (position < low || position > high) {
        return eased(position, std::clamp(position, low, high), kBounceDuration, AnimationCurve::EaseOut);
    }
    // Also guards glide(), which divides by the velocity and needs a speed above the minimum for a
    // positive stopping time.
    if (std::fabs(velocity) <= kMinimumVelocity || low == high) return eased(position, position, 0, {});
    return glide(position, velocity, low, high, bounces, overshootLimit);
}

ScrollMotion ScrollMotion::glide(double position, double velocity, double low, double high, bool bounces,
                                 double overshootLimit) {
    ScrollMotion motion;
    // Solves for the moment the speed falls to the minimum: from 1000 down to 10 takes about 2.3
    // seconds.
    double stops = std::log(kMinimumVelocity / std::fabs(velocity)) / kDecay;
    double edge = velocity > 0 ? high : low;
    // Where the glide would reach the edge: exp(kDecay * t) = reached.
    double reached = 1 + (edge - position) * kDecay / velocity;
    // At velocity 1000 an edge 300 points ahead gives 0.4 and is met after 0.46 seconds; one 600
    // ahead gives -0.2, which has no logarithm because the glide never gets there.
    double crosses = reached > 0 ? std::log(reached) / kDecay : stops;
    if (crosses >= stops) {
        motion.segments_.push_back({stops, position, 0, velocity, true, {}});
        // Rests on a whole point, clamped again because rounding can step past a fractional edge.
        motion.rest_ = std::clamp(std::round(motion.segments_.back().at(stops)), low, high);
        return motion;
    }
    motion.segments_.push_back({crosses, position, 0, velocity, true, {}});
    motion.rest_ = edge;
    if (!bounces) return motion;
    double atEdge = velocity * std::exp(kDecay * crosses);
    // Meeting the edge at 400 points per second overshoots by 400 * 0.1 * 0.58, about 23 points,
    // if the limit allows.
    double overshoot = std::clamp(atEdge * kOvershootDuration * kOvershootShare, -overshootLimit, overshootLimit);
    motion.segments_.push_back({kOvershootDuration, edge, edge + overshoot, 0, false, AnimationCurve::EaseOut});
    motion.segments_.push_back({kBounceDuration, edge + overshoot, edge, 0, false, AnimationCurve::EaseInOut});
    return motion;
}

double ScrollMotion::positionAt(double elapsed) const {
    for (const Segment& segment : segments_) {
        if (elapsed < segment.duration) return segment.at(std::max(elapsed, 0.0));
        // What remains is time within the next segment; when none is left the motion is at rest.
        elapsed -= segment.duration;
    }
    return rest_;
}

double ScrollMotion::duration() const {
    double total = 0;
    for (const Segment& segment : segments_) total += segment.duration;
    return total;
}

}  // namespace hv
