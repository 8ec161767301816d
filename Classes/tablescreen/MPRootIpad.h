#pragma once

#include <memory>

#include "HVNowPlayingPage.h"
#include "Platform/Foundation/Selector.h"
#include "Platform/UI/NavigationController.h"

namespace hv {

class PopoverController;

// The navigation controller that is the content of every popover. Being
// inside one is how a screen knows it is in a popover: it then sizes itself
// for the popover and uses the dark colours of the now-playing containers.
// It holds, without owning them, the navigation controller of the screen
// that opened the popover (or itself, or none) and the popover controller
// that shows it: the opener owns the popover, which owns the wrapper. Either
// may go first (the opener's screen closed while a reply for the popover's
// screen is on its way): the wrapper then answers none. When the popover
// goes, the wrapper returns to its root. The wrapper answers none of the
// page's optional back, home and edit members. Main thread only.
class MPRootIpad : public NavigationController, public HVNowPlayingPage {
public:
    explicit MPRootIpad(std::shared_ptr<ViewController> root);

    ViewController* rootViewController() const { return root_; }
    NavigationController* parentNavigationController() const { return parentWatch_.isGone() ? nullptr : parent_; }
    void setParentNavigationController(NavigationController* parent) {
        parent_ = parent;
        parentWatch_ = watch(parent);
    }
    PopoverController* popoverController() const { return popover_.lock().get(); }
    void setPopoverController(const std::shared_ptr<PopoverController>& popover) { popover_ = popover; }

    // Leaving the popover from a screen inside it: a wrapper that is its
    // own parent (a page whose pushed levels return to its list) goes back
    // to its root and stays open; any other closes its popover.
    void leave();
    // The popover goes, and its delegate hears it once: a dismissal in code
    // tells it nothing by itself. Nothing happens without a popover.
    void dismissPopover();
    // Where a screen inside shows a result in the main view: the opener's
    // navigation controller; for a wrapper opened from no column (none, or
    // itself) the selected tab's, so the result is not lost with the
    // popover. nullptr when there is no such tab.
    NavigationController* mainViewNavigationController() const;

    // The root's, when it is a page.
    std::string pageName() const override;
    std::string pageTitle() const override;
    std::optional<std::string> universalPageTitle() const override;

    // The popover's size as the top screen gives it with the bars counted
    // (its own size leaves them out). It holds while that screen stays on
    // top; then the toolkit's reckoning returns.
    void setPopoverContentSize(Size size);
    Size contentSizeForViewInPopover() const override;

    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }

private:
    const HVNowPlayingPage* rootPage() const;

    ViewController* root_;
    NavigationController* parent_ = nullptr;
    TargetWatch parentWatch_;
    std::weak_ptr<PopoverController> popover_;
    Size givenSize_;
    // The top screen that gave it.
    std::weak_ptr<ViewController> sizedBy_;
};

}  // namespace hv
