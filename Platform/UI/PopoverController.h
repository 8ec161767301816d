#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Color.h"
#include "Geometry.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/Selector.h"
#include "PopoverPlacement.h"

namespace hv {

class PopoverArrowView;
class PopoverDismissCatcher;
class View;
class ViewController;
class Window;

// The platform's popover: a screen shown next to a rectangle of a view in
// its window (placed by PopoverPlacement within the window less its bars
// and a margin, its arrow pointing at the rectangle), over a catcher that
// takes a tap outside as the user's dismissal (told to the handler while
// its target, watched, lives; dismissing in code is not told). It takes the
// size the screen asks for in a popover (a navigation controller: its top
// screen's), following each change over 0.3 s, else its own content size.
// Main thread only.
class PopoverController {
public:
    explicit PopoverController(std::shared_ptr<ViewController> content);
    ~PopoverController();
    PopoverController(const PopoverController&) = delete;
    PopoverController& operator=(const PopoverController&) = delete;

    const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
    // The popover's own size, for a screen that asks for none.
    Size popoverContentSize() const { return contentSize_; }
    void setPopoverContentSize(Size size);
    void presentPopoverFromRect(const Rect& rect, View& inView, unsigned arrowDirections, bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return catcher_ != nullptr; }
    // Views that stay usable while the popover is shown: a touch on them
    // reaches them and leaves the popover open.
    const std::vector<std::weak_ptr<View>>& passthroughViews() const { return passthrough_; }
    void setPassthroughViews(std::vector<std::weak_ptr<View>> views);
    // The side the arrow points to while shown (Unknown: shown without one).
    PopoverArrowDirection arrowDirection() const { return arrow_; }
    // The rectangle it was presented from, in window coordinates.
    const Rect& anchorRect() const { return anchor_; }
    template <class Target>
    void setDidDismissHandler(Target* target, std::function<void(PopoverController&)> handler) {
        didDismiss_ = Selector<void(PopoverController&)>(std::move(handler), watch(target));
    }
    // Tells the handler of a dismissal in code that stands for the user's,
    // as when a screen inside closes its own popover.
    void tellDidDismiss();

private:
    Size shownSize() const;
    PopoverPlacement placement(const Window& window) const;
    void showAt(const PopoverPlacement& placed);
    static Color frameColor();
    void dressNavigationBar();
    // Places the shown popover again for the size it shows now.
    void fitToContent(bool animated);

    std::shared_ptr<ViewController> content_;
    Size contentSize_{320, 480};
    std::shared_ptr<PopoverDismissCatcher> catcher_;
    std::vector<std::weak_ptr<View>> passthrough_;
    std::shared_ptr<View> frame_;
    std::shared_ptr<PopoverArrowView> arrowView_;
    PopoverArrowDirection arrow_ = PopoverArrowUp;
    // Where it was presented, in window coordinates, and the sides allowed.
    Rect anchor_;
    unsigned directions_ = PopoverArrowAny;
    Registration sizeFollower_;
    Selector<void(PopoverController&)> didDismiss_;
};

}  // namespace hv
