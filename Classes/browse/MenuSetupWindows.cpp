/*
 * Shows the account service's set-up window modally over the shared tab bar controller, which is
 * looked up afresh at each use because it may not be there yet.
 */
#include "MenuSetupWindows.h"

#include "BVMenuPad.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"

namespace hv {

namespace {

HVUINoTabBarController* setupTabs() {
    SharedScreens* shared = SharedScreens::installed();
    return shared ? shared->tabBarController() : nullptr;
}

}  // namespace

Registration MenuSetupWindows::installShared() {
    static MenuSetupWindows* windows = new MenuSetupWindows;
    return HVSqueezeNetwork::setSetupWindowPresenter(windows);
}

// Without a tab bar controller the answer is false.
bool MenuSetupWindows::presentsModalScreen() const { return setupTabs() && setupTabs()->modalViewController(); }

void MenuSetupWindows::presentModally(const HVSqueezeNetwork::SetupWindow& window) {
    HVUINoTabBarController* presenter = setupTabs();
    std::shared_ptr<BVMenuPad> screen = BVMenuPad::initWithSetupWindow(window);
    // With no presenter or no screen, nothing is shown and the caller isn't told.
    if (!presenter || !screen) return;
    auto navigation = std::make_shared<NavigationController>(screen);
    const auto& tint = window.barTint;
    navigation->navigationBar().setTintColor(Color{tint.red, tint.green, tint.blue, tint.alpha});
    // The style is set before presenting, since the presentation takes it from the controller at
    // that point.
    if (window.formSheet) navigation->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    presenter->presentModalViewController(navigation, window.animated);
}

}  // namespace hv
