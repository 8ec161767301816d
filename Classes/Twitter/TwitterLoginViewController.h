#pragma once

#include <string>

#include "Classes/Twitter/LoginViewController.h"

namespace hv {

// The Twitter set-up page (class name "TwitterLoginViewController"): log
// in and out through the Twitter manager, the state "Twitter enabled" or
// "Twitter disabled", and the switch that shows the timeline on the home
// menu ("twitterOnHome"). The menus are rebuilt when the enabled state or
// the switch differs from what they were when the page last appeared: at
// once for a log-in or log-out, else as the page goes. Main thread only.
class TwitterLoginViewController : public LoginViewController {
public:
    static constexpr const char* kClassName = "TwitterLoginViewController";
    static constexpr const char* kOnHomeKey = "twitterOnHome";

    TwitterLoginViewController(const std::string& title, const Value& command);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void logIn() override;
    void logOut() override;
    void changeHomeMenuState() override;
    // Rebuilds the menus when the enabled state, or while enabled the
    // switch, differs from the last appearance's.
    void checkEnabledState();
    // The status line for the log-in state.
    void showLoginState(bool loggedIn);
};

}  // namespace hv
