#include "PopoverDismissCatcher.h"

namespace hv {

View* PopoverDismissCatcher::hitTest(Point point) {
    for (auto& weak : passthrough_) {
        auto view = weak.lock();
        if (view && view->window() && view->pointInside(convertPointTo(point, view.get()))) return nullptr;
    }
    return Button::hitTest(point);
}

}  // namespace hv
