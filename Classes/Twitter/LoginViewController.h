#pragma once

#include <memory>
#include <string>

#include "Classes/views/HovraColors.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/ViewController.h"

namespace hv {

class Button;
class Label;
class Switch;
class Value;

// The base of the services' set-up pages, made by class name from a menu:
// a scrolling form (the interface file "LoginView") with the service's
// state, why to authorise the program, "Authorize" and "Log Out", and the
// switch that shows the service on the home menu instead of in My Apps. A
// refinement gives the texts of its service, the three actions, the state,
// and rebuilds the menus (refreshHomeMenu) when what it shows changed.
// Main thread only.
class LoginViewController : public ViewController {
public:
    static constexpr const char* kInterfaceFile = "LoginView";
    static Color backgroundColor() { return HovraColors::paleBackground(); }
    // The status line's colours while the service is enabled and disabled.
    static Color enabledColor() { return Color::rgb(0, 0.687, 0); }
    static Color disabledColor() { return Color::rgb(1, 0, 0); }

    // The menus' constructor by class name: the title becomes the
    // navigation title; the command is not used.
    LoginViewController(const std::string& title, const Value& command);

    void viewDidLoad() override;
    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;
    Control::Action actionNamed(const std::string& name) override;

    // The home and My Apps menus are built again, with or without the
    // service's entries: the current server's stream is opened again and
    // the server is announced as the current one anew. The Facebook session
    // does the same from outside a page.
    static void refreshHomeMenu();

    // The buttons' and the switch's actions; each refinement gives them.
    virtual void logIn() {}
    virtual void logOut() {}
    virtual void changeHomeMenuState() {}

    Label* statusLabel() const { return statusLabel_.get(); }
    Label* explanationLabel() const { return explanationLabel_.get(); }
    Switch* homeMenuSwitch() const { return homeMenuSwitch_.get(); }
    Label* homeMenuLabel() const { return homeMenuLabel_.get(); }
    Label* homeMenuExplanationLabel() const { return homeMenuExplanationLabel_.get(); }
    Button* loginButton() const { return loginButton_.get(); }
    Button* logoutButton() const { return logoutButton_.get(); }
    View* contentView() const { return contentView_.get(); }

protected:
    // The page's texts in the current language, the service's explanation
    // and the switch's among them, and its colours; the status line starts
    // in the enabled colour until the state is known.
    void showServiceTexts(const char* explanation, const char* homeMenuExplanation);

private:
    std::shared_ptr<Label> statusLabel_;
    std::shared_ptr<Label> explanationLabel_;
    std::shared_ptr<Switch> homeMenuSwitch_;
    std::shared_ptr<Label> homeMenuLabel_;
    std::shared_ptr<Label> homeMenuExplanationLabel_;
    std::shared_ptr<Button> loginButton_;
    std::shared_ptr<Button> logoutButton_;
    std::shared_ptr<View> contentView_;
};

}  // namespace hv
