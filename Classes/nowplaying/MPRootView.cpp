/*
 * Wraps one page in its own navigation stack and answers for it. Titles and edit mode are passed
 * straight to the root page, while going back or home looks at the stack first and asks the root
 * only when nothing is pushed. Leaving the screen pops whatever was pushed, so the page is met at
 * its root again.
 */
#include "MPRootView.h"

#include "Platform/Foundation/NotificationCenter.h"

namespace hv {

// root_ is a plain pointer beside the shared one given to the stack, so it relies on the stack
// keeping its bottom screen alive.
MPRootView::MPRootView(std::shared_ptr<ViewController> root) : NavigationController(root), root_(root.get()) {
    setNavigationBarHidden(true, false);
    setDidShowHandler([](NavigationController& container, ViewController&) {
        NotificationCenter::defaultCenter().post("HovraMainMenuButtonChanged", &container);
    });
}

// Null when the root is not a page, which is why each caller tests it.
HVNowPlayingPage* MPRootView::rootPage() const { return dynamic_cast<HVNowPlayingPage*>(root_); }

std::string MPRootView::pageName() const { return rootPage() ? rootPage()->pageName() : std::string(); }

std::string MPRootView::pageTitle() const { return rootPage() ? rootPage()->pageTitle() : std::string(); }

std::optional<std::string> MPRootView::universalPageTitle() const {
    return rootPage() ? rootPage()->universalPageTitle() : std::nullopt;
}

bool MPRootView::answersToggleEdit() const { return rootPage() && rootPage()->answersToggleEdit(); }

void MPRootView::doToggleEdit() {
    if (answersToggleEdit()) rootPage()->doToggleEdit();
}

std::optional<std::string> MPRootView::getEditLabel() const {
    return rootPage() ? rootPage()->getEditLabel() : std::nullopt;
}

std::optional<bool> MPRootView::canGoBack() const {
    if (isPushed()) return true;
    // No answer from the root becomes false here, so the container itself never returns nullopt.
    std::optional<bool> root = rootPage() ? rootPage()->canGoBack() : std::nullopt;
    return root.value_or(false);
}

std::optional<bool> MPRootView::goBackAnimated(bool animated) {
    if (isPushed()) {
        popViewControllerAnimated(true);
        return true;
    }
    std::optional<bool> root = rootPage() ? rootPage()->goBackAnimated(animated) : std::nullopt;
    return root.value_or(false);
}

std::optional<bool> MPRootView::goHomeAnimated(bool animated) {
    if (isPushed()) {
        popToRootViewControllerAnimated(animated);
        return true;
    }
    std::optional<bool> root = rootPage() ? rootPage()->goHomeAnimated(animated) : std::nullopt;
    return root.value_or(false);
}

void MPRootView::viewWillDisappear(bool animated) {
    NavigationController::viewWillDisappear(animated);
    if (isPushed()) popToRootViewControllerAnimated(true);
}

}  // namespace hv
