/*
 * Wraps a root screen for a popover and answers for it. Name and title queries go to the root,
 * while the size comes from the screen that last gave one, as long as it is on top. Leaving pops
 * to the root or closes the popover, depending on whether the wrapper is its own parent.
 */
#include "MPRootIpad.h"

#include "SharedScreens.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/View.h"

namespace hv {

MPRootIpad::MPRootIpad(std::shared_ptr<ViewController> root) : NavigationController(root), root_(root.get()) {
    view().setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

// The cast gives null for a root that is no page, and the three callers then answer an empty
// string or nullopt.
const HVNowPlayingPage* MPRootIpad::rootPage() const { return dynamic_cast<const HVNowPlayingPage*>(root_); }

std::string MPRootIpad::pageName() const { return rootPage() ? rootPage()->pageName() : std::string(); }

std::string MPRootIpad::pageTitle() const { return rootPage() ? rootPage()->pageTitle() : std::string(); }

std::optional<std::string> MPRootIpad::universalPageTitle() const {
    return rootPage() ? rootPage()->universalPageTitle() : std::nullopt;
}

void MPRootIpad::leave() {
    if (parentNavigationController() == this) {
        popToRootViewControllerAnimated(true);
        return;
    }
    dismissPopover();
}

void MPRootIpad::dismissPopover() {
    PopoverController* popover = popoverController();
    if (!popover) return;
    popover->dismissPopoverAnimated(true);
    popover->tellDidDismiss();
}

NavigationController* MPRootIpad::mainViewNavigationController() const {
    NavigationController* parent = parentNavigationController();
    if (parent && parent != this) return parent;
    SharedScreens* shared = SharedScreens::installed();
    HVUINoTabBarController* tabs = shared ? shared->tabBarController() : nullptr;
    return tabs ? dynamic_cast<NavigationController*>(tabs->selectedViewController()) : nullptr;
}

void MPRootIpad::setPopoverContentSize(Size size) {
    givenSize_ = size;
    ViewController* top = topViewController();
    // Stored before the notification below, because contentSizeForViewInPopover returns givenSize_
    // only when sizedBy_ matches the top screen.
    sizedBy_ = top ? top->weak_from_this() : std::weak_ptr<ViewController>();
    contentSizeForViewInPopoverDidChange();
}

Size MPRootIpad::contentSizeForViewInPopover() const {
    ViewController* top = topViewController();
    // The test of top matters: an expired sizedBy_ locks to null and would otherwise equal a
    // missing top screen, giving out an old size.
    if (top && sizedBy_.lock().get() == top) return givenSize_;
    return NavigationController::contentSizeForViewInPopover();
}

// A wrapper the opener keeps starts at its root the next time it shows.
void MPRootIpad::viewWillDisappear(bool) {
    if (topViewController() != root_) popToRootViewControllerAnimated(true);
    if (root_) root_->viewWillDisappear(true);
}

}  // namespace hv
