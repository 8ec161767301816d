/*
 * Drives the Twitter set-up page: it passes log-in and log-out to the Twitter manager, stores the
 * home menu switch and decides when the menus need a rebuild. Each appearance records the enabled
 * state and the stored switch, and checkEnabledState compares the present state with that record,
 * at the latest when the page goes.
 */
#include "TwitterLoginViewController.h"

#include "Classes/Twitter/LocalTwitterUIDelegate.h"
#include "Classes/Twitter/TwitterManager.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/StringTable.h"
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

// One record for all set-up pages, not one per page: whichever page appears last overwrites it.
ShownTwitterState& shownTwitterState() {
    static ShownTwitterState shown;
    return shown;
}

std::string setupText(const char* english) { return StringTable::text(english, english); }

bool storedOnHome() {
    return AppState::get(Value(TwitterLoginViewController::kOnHomeKey)).boolValue();
}

}  // namespace

TwitterLoginViewController::TwitterLoginViewController(const std::string& title, const Value& command)
    : LoginViewController(title, command) {}

void TwitterLoginViewController::viewDidLoad() {
    // The delegate gets this page before the automatic log-in below, which may already report a
    // log-in state.
    LocalTwitterUIDelegate::getInstance()->setLoginController(
        std::static_pointer_cast<TwitterLoginViewController>(shared_from_this()));
    // A stored log-in is restored before the page shows the state.
    TwitterManager::getInstance()->doAutoLoginIfNecessary();
    LoginViewController::viewDidLoad();
    homeMenuSwitch()->setOn(storedOnHome());
    showServiceTexts("If you want to use Twitter with Hovra you need to authorize Hovra for your Twitter Account",
                     "Enable this to show Twitter on the Home menu level instead of in the My Apps menu.");
}

void TwitterLoginViewController::viewWillAppear(bool animated) {
    TwitterManager::getInstance()->updateLoginState();
    // Taken after the manager has been asked to report its state, and anew on each appearance, so
    // that only changes made from here on count.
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
    AppState::add(Value::boolean(homeMenuSwitch()->isOn()), Value(kOnHomeKey));
}

// While Twitter is disabled, then and now, a flipped switch alone rebuilds nothing. If it is
// enabled both times and the switch went from off to on, the menus are rebuilt. The record is not
// renewed here; only the next appearance does that.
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
