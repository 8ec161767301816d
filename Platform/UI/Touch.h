#pragma once

#include <memory>

#include "Geometry.h"

namespace hv {

class View;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch-down to lift-off. It keeps the view
// it first hit weakly: a view removed meanwhile gets nothing more.
struct Touch {
    Point locationInWindow;
    Point previousLocationInWindow;
    Point startLocationInWindow;
    TouchPhase phase = TouchPhase::Began;
    double timestamp = 0;
    int tapCount = 1;
    std::weak_ptr<View> view;

    // Where the touch is in the view's own coordinates.
    Point locationInView(const View* view) const;
};

}  // namespace hv
