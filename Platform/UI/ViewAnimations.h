#pragma once

#include <limits>

#include "AnimationCurve.h"
#include "Color.h"
#include "Geometry.h"

namespace hv {

// One animation's stretch of time: from a value, over the duration from
// the start, along the curve.
template <class T>
struct AnimationSegment {
    T from{};
    double start = 0;
    double duration = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    bool active = false;

    double end() const { return start + duration; }
    double progressAt(double now) const {
        return duration <= 0 ? 1.0 : animationProgress(curve, (now - start) / duration);
    }
};

// One property of a view on its way from an old value to its model value.
// A delayed animation shows its old value until it starts, or, when it
// replaced one still running, that one (its lead-in) on its way there.
template <class T>
struct PropertyAnimation : AnimationSegment<T> {
    AnimationSegment<T> leadIn;

    // What is shown at the time: on the way to the model value, or the model value.
    T shownAt(double now, const T& model) const;
};

inline double interpolate(double a, double b, double p) { return a + (b - a) * p; }
inline Point interpolate(Point a, Point b, double p) { return {interpolate(a.x, b.x, p), interpolate(a.y, b.y, p)}; }
inline Size interpolate(Size a, Size b, double p) {
    return {interpolate(a.width, b.width, p), interpolate(a.height, b.height, p)};
}
inline Color interpolate(const Color& a, const Color& b, double p) {
    return {interpolate(a.red, b.red, p), interpolate(a.green, b.green, p), interpolate(a.blue, b.blue, p),
            interpolate(a.alpha, b.alpha, p)};
}
inline AffineTransform interpolate(const AffineTransform& a, const AffineTransform& b, double p) {
    return {interpolate(a.a, b.a, p), interpolate(a.b, b.b, p),   interpolate(a.c, b.c, p),
            interpolate(a.d, b.d, p), interpolate(a.tx, b.tx, p), interpolate(a.ty, b.ty, p)};
}

template <class T>
T PropertyAnimation<T>::shownAt(double now, const T& model) const {
    if (!this->active) return model;
    if (leadIn.active && now < this->start) return interpolate(leadIn.from, this->from, leadIn.progressAt(now));
    return interpolate(this->from, model, this->progressAt(now));
}

// The animated properties of one view.
struct ViewAnimations {
    PropertyAnimation<Point> center;
    PropertyAnimation<Size> size;
    PropertyAnimation<double> alpha;
    PropertyAnimation<AffineTransform> transform;
    PropertyAnimation<Color> backgroundColor;
    // A value the view draws itself (a slider's position).
    PropertyAnimation<double> drawnValue;

    // When the first running animation ends; infinity when none runs.
    double nextEnd() const {
        double next = std::numeric_limits<double>::infinity();
        auto consider = [&](const auto& animation) {
            if (animation.active && animation.end() < next) next = animation.end();
        };
        consider(center), consider(size), consider(alpha), consider(transform), consider(backgroundColor);
        consider(drawnValue);
        return next;
    }

    // Ends the animations done by now; whether any is still running.
    bool finishBy(double now) {
        bool running = false;
        auto finish = [&](auto& animation) {
            if (animation.active && animation.end() <= now) animation.active = false;
            running = running || animation.active;
        };
        finish(center), finish(size), finish(alpha), finish(transform), finish(backgroundColor);
        finish(drawnValue);
        return running;
    }
};

}  // namespace hv
