#include "AnimationCurve.h"

#include <algorithm>

namespace hv {

namespace {

// The y of the cubic Bézier from (0, 0) to (1, 1) with control points
// (x1, y1) and (x2, y2) at the x given, solved by bisection (monotonic in x).
double bezierAt(double x1, double y1, double x2, double y2, double x) {
    auto coordinate = [](double p1, double p2, double s) {
        double r = 1 - s;
        return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
    };
    double low = 0, high = 1, s = x;
    for (int step = 0; step < 40; ++step) {
        s = (low + high) / 2;
        (coordinate(x1, x2, s) < x ? low : high) = s;
    }
    return coordinate(y1, y2, s);
}

}  // namespace

double animationProgress(AnimationCurve curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
        case AnimationCurve::Linear: return t;
        case AnimationCurve::EaseIn: return bezierAt(0.42, 0, 1, 1, t);
        case AnimationCurve::EaseOut: return bezierAt(0, 0, 0.58, 1, t);
        case AnimationCurve::EaseInOut: return bezierAt(0.42, 0, 0.58, 1, t);
    }
    return t;
}

}  // namespace hv
