#pragma once

namespace hv {

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// The share of the change shown after the share t (0 to 1) of the duration:
// the platform's cubic Bézier timing curves.
double animationProgress(AnimationCurve curve, double t);

}  // namespace hv
