#pragma once

#include <string>

#include "Classes/Twitter/LoginViewController.h"

namespace hv {

// The Facebook set-up page ("Facebook Setup"): log in and out of the
// program's session and choose whether Facebook shows on the home menu or
// among My Apps ("facebookOnHome"). The status line tells the state when
// the page is about to show; leaving the page after moving the switch
// rebuilds the menus while Facebook is enabled. Portrait only, as the base.
// Main thread only.
class FBLoginViewController : public LoginViewController {
public:
    FBLoginViewController(const std::string& title, const Value& command);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void logIn() override;
    void logOut() override;
    void changeHomeMenuState() override;
    // Rebuilds the menus when the switch differs from its state when the
    // page appeared, and Facebook is enabled.
    void checkEnabledState();

private:
    void setStatus();
};

}  // namespace hv
