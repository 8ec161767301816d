#pragma once

#include <memory>
#include <vector>

#include "Button.h"
#include "WindowLayer.h"

namespace hv {

// What lies over the window behind a shown popover: a touch on it
// dismisses the popover, except on the passthrough views, which take their
// touches as if the popover were not there. As the window's layer it
// stands for the popover's screen: Escape does what the screen's own
// Cancel does, else what a tap on the catcher does. Main thread only.
class PopoverDismissCatcher : public Button, public WindowLayer {
public:
    PopoverDismissCatcher(const Rect& frame, std::weak_ptr<ViewController> content);
    std::string className() const override { return "PopoverDismissCatcher"; }

    void setPassthroughViews(std::vector<std::weak_ptr<View>> views) { passthrough_ = std::move(views); }
    View* hitTest(Point point) override;

    void cancelLayer() override;
    ViewController* layerContent() const override { return content_.lock().get(); }

private:
    std::vector<std::weak_ptr<View>> passthrough_;
    std::weak_ptr<ViewController> content_;
};

}  // namespace hv
