#pragma once

namespace hv {

// How a view's content fills its bounds.
enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right };

// What turned the wheel: a mouse wheel's steps (clicks), or a touchpad's
// (or a smooth wheel's) fine moves.
enum class WheelInput { Steps, Smooth };

// Which margins and sizes follow the superview when it resizes.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

// What a screen reader says a view is, combinable (the platform's bits).
enum AccessibilityTrait : unsigned {
    TraitNone = 0,
    TraitButton = 1 << 0,
    TraitLink = 1 << 1,
    TraitImage = 1 << 2,
    TraitSelected = 1 << 3,
    TraitPlaysSound = 1 << 4,
    TraitStaticText = 1 << 6,
    TraitNotEnabled = 1 << 8,
    TraitUpdatesFrequently = 1 << 9,
    TraitStartsMediaSession = 1 << 11,
    TraitAdjustable = 1 << 12,
    // Its value sums up the state of what it belongs to (a rating).
    TraitSummaryElement = 1 << 15,
};

}  // namespace hv
