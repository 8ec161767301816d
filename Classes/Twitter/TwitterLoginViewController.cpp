#include "TwitterLoginViewController.h"

namespace hv {

TwitterLoginViewController::TwitterLoginViewController(const std::string& title, const Value& command)
    : LoginViewController(title, command) {}

void TwitterLoginViewController::viewDidLoad() { LoginViewController::viewDidLoad(); }
void TwitterLoginViewController::viewWillAppear(bool animated) { LoginViewController::viewWillAppear(animated); }
void TwitterLoginViewController::viewWillDisappear(bool animated) { LoginViewController::viewWillDisappear(animated); }
void TwitterLoginViewController::logIn() {}
void TwitterLoginViewController::logOut() {}
void TwitterLoginViewController::changeHomeMenuState() {}
void TwitterLoginViewController::checkEnabledState() {}
void TwitterLoginViewController::showLoginState(bool) {}

}  // namespace hv
