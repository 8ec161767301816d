/*
 * Answers hit tests so that touches on live passthrough views slip past the catcher, and turns a
 * cancel into the content's own escape or a tap's actions.
 */
#include "PopoverDismissCatcher.h"

#include "ViewController.h"

namespace hv {

PopoverDismissCatcher::PopoverDismissCatcher(const Rect& frame, std::weak_ptr<ViewController> content)
    : Button(frame), content_(std::move(content)) {}

View* PopoverDismissCatcher::hitTest(Point point) {
    for (auto& weak : passthrough_) {
        auto view = weak.lock();
        if (view && view->window() && view->pointInside(convertPointTo(point, view.get()))) return nullptr;
    }
    return Button::hitTest(point);
}

void PopoverDismissCatcher::cancelLayer() {
    // Holds the catcher until the call returns, should the escape or an action drop its last other
    // owner.
    auto keep = shared_from_this();
    if (auto content = content_.lock(); content && content->performEscape()) return;
    sendActionsForControlEvents(TouchUpInside);
}

}  // namespace hv
