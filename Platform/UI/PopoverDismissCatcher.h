#pragma once

#include <memory>
#include <vector>

#include "Button.h"

namespace hv {

// What lies over the window behind a shown popover: a touch on it
// dismisses the popover, except on the passthrough views, which take their
// touches as if the popover were not there. Main thread only.
class PopoverDismissCatcher : public Button {
public:
    using Button::Button;
    std::string className() const override { return "PopoverDismissCatcher"; }

    void setPassthroughViews(std::vector<std::weak_ptr<View>> views) { passthrough_ = std::move(views); }
    View* hitTest(Point point) override;

private:
    std::vector<std::weak_ptr<View>> passthrough_;
};

}  // namespace hv
