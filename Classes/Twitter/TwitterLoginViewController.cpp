#include "TwitterLoginViewController.h"

#include "Classes/Twitter/LocalTwitterUIDelegate.h"
#include "Classes/Twitter/TwitterManager.h"
#include "Classes/shell/state/HovraAppAppDelegate.h"
#include "Classes/shell/state/StringTable.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Switch.h"

namespace hv {

namespace {

// What the menus showed when a set-up page last appeared.
struct ShownTwitterState {
    bool enabled = false;
    bool onHome = false;
};

ShownTwitterState& shownTwitterState() {
    static ShownTwitterState shown;
    return shown;
}

std::string setupText(const char* english) { return StringTable::text(english, english); }

bool storedOnHome() {
    return HovraAppAppDelegate::getAppStateForKey(Value(TwitterLoginViewController::kOnHomeKey)).boolValue();
}

void setCentredTitle(Button& button, const std::string& title) {
    button.setTitle(title, StateNormal);
    button.titleLabel().setTextAlignment(TextAlignment::Center);
}

}  // namespace

TwitterLoginViewController::TwitterLoginViewController(const std::string& title, const Value& command)
    : LoginViewController(title, command) {}

void TwitterLoginViewController::viewDidLoad() {
    LocalTwitterUIDelegate::getInstance()->setLoginController(
        std::static_pointer_cast<TwitterLoginViewController>(shared_from_this()));
    // A stored log-in is restored before the page shows the state.
    TwitterManager::getInstance()->doAutoLoginIfNecessary();
    LoginViewController::viewDidLoad();
    homeMenuSwitch()->setOn(storedOnHome());
    explanationLabel()->setText(
        setupText("If you want to use Twitter with Hovra you need to authorize Hovra for your Twitter Account"));
    setCentredTitle(*loginButton(), setupText("Authorize"));
    loginButton()->titleLabel().setAutoresizingMask(FlexibleWidth);
    setCentredTitle(*logoutButton(), setupText("Log Out"));
    homeMenuLabel()->setText(setupText("Show in Home Menu"));
    homeMenuExplanationLabel()->setText(
        setupText("Enable this to show Twitter on the Home menu level instead of in the My Apps menu."));
    statusLabel()->setTextColor(enabledColor());
    view().setBackgroundColor(backgroundColor());
    contentView()->setBackgroundColor(backgroundColor());
}

void TwitterLoginViewController::viewWillAppear(bool animated) {
    TwitterManager::getInstance()->updateLoginState();
    shownTwitterState() = {TwitterManager::isEnabled(), storedOnHome()};
    LoginViewController::viewWillAppear(animated);
}

void TwitterLoginViewController::viewWillDisappear(bool animated) {
    checkEnabledState();
    LoginViewController::viewWillDisappear(animated);
}

void TwitterLoginViewController::logIn() { TwitterManager::getInstance()->logIn(); }

void TwitterLoginViewController::logOut() { TwitterManager::getInstance()->logOut(); }

void TwitterLoginViewController::changeHomeMenuState() {
    HovraAppAppDelegate::addAppState(Value::boolean(homeMenuSwitch()->isOn()), Value(kOnHomeKey));
}

void TwitterLoginViewController::checkEnabledState() {
    const ShownTwitterState& shown = shownTwitterState();
    bool enabled = TwitterManager::isEnabled();
    if (enabled != shown.enabled || (enabled && homeMenuSwitch()->isOn() != shown.onHome)) refreshHomeMenu();
}

void TwitterLoginViewController::showLoginState(bool loggedIn) {
    statusLabel()->setText(setupText(loggedIn ? "Twitter enabled" : "Twitter disabled"));
    statusLabel()->setTextColor(loggedIn ? enabledColor() : disabledColor());
}

}  // namespace hv
