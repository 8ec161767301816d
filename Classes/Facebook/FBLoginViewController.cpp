/*
 * Drives the Facebook set-up page on top of the common log-in page, leaving the session itself to
 * HVFacebook's shared instance. The home-menu choice lives in AppState, and a copy is taken each
 * time the page is about to appear. When the page goes, the switch is compared with that copy to
 * decide whether the menus need rebuilding.
 */
#include "FBLoginViewController.h"

#include "Classes/appstate/AppState.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVShowAlert.h"
#include "HVFacebook.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Switch.h"

namespace hv {

namespace {

// The home-menu choice when the page last appeared, for every page.
bool& onHomeWhenShown() {
    static bool onHome = false;
    return onHome;
}

std::string localised(const char* text) { return StringTable::text(text, text); }

bool facebookOnHome() { return AppState::get(HVFacebook::kOnHomeKey).boolValue(); }

}  // namespace

FBLoginViewController::FBLoginViewController(const std::string& title, const Value& command)
    : LoginViewController(title, command) {}

void FBLoginViewController::viewDidLoad() {
    LoginViewController::viewDidLoad();
    homeMenuSwitch()->setOn(facebookOnHome());
    showServiceTexts("If you want to use Facebook with Hovra you need to authorize Hovra for your Facebook Account",
                     "Enable this to show Facebook on the Home menu level instead of in the My Apps menu.");
}

void FBLoginViewController::viewWillAppear(bool animated) {
    // Must be taken before the switch can be moved: changeHomeMenuState overwrites the stored
    // choice, and then only this copy still tells the old one.
    onHomeWhenShown() = facebookOnHome();
    setStatus();
    LoginViewController::viewWillAppear(animated);
}

void FBLoginViewController::viewWillDisappear(bool animated) {
    checkEnabledState();
    LoginViewController::viewWillDisappear(animated);
}

void FBLoginViewController::setStatus() {
    bool enabled = HVFacebook::isEnabled();
    statusLabel()->setText(localised(enabled ? "Facebook enabled" : "Facebook disabled"));
    statusLabel()->setTextColor(enabled ? enabledColor() : disabledColor());
}

void FBLoginViewController::logIn() {
    if (HVFacebook::sharedInstance()->isSessionValid()) {
        HVShowAlert(StringTable::text("LOGIN", "Log In"), localised("You are already logged in."), localised("OK"));
        return;
    }
    HVFacebook::sharedInstance()->authorize();
}

void FBLoginViewController::logOut() {
    // Being enabled is enough to log out, so a session that has expired while Facebook is still
    // enabled can be ended too.
    if (HVFacebook::sharedInstance()->isSessionValid() || HVFacebook::isEnabled()) {
        HVFacebook::sharedInstance()->logout();
        return;
    }
    HVShowAlert(localised("Log Out"), localised("You are already logged out."), localised("OK"));
}

void FBLoginViewController::changeHomeMenuState() {
    AppState::add(Value::boolean(homeMenuSwitch()->isOn()), HVFacebook::kOnHomeKey);
}

void FBLoginViewController::checkEnabledState() {
    // Only the end state counts: a switch moved on and back off again rebuilds nothing.
    if (HVFacebook::isEnabled() && homeMenuSwitch()->isOn() != onHomeWhenShown()) refreshHomeMenu();
}

}  // namespace hv
