/*
 * Connects the views and buttons of the set-up form by name, fills in its translated texts and
 * colours, and can have the menus built again. The outlets stay null until connectOutlet has
 * received their views, and the button actions lead to the virtual methods that a refinement
 * overrides.
 */
#include "LoginViewController.h"

#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/StringTable.h"
#include "TwitterInterfaceFiles.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Switch.h"

namespace hv {

namespace {

// Sets the outlet when the view is of its kind.
template <class Kind>
void connect(std::shared_ptr<Kind>& outlet, const std::shared_ptr<View>& view) {
    // A view of another kind leaves the outlet null, even if it was set before.
    outlet = std::dynamic_pointer_cast<Kind>(view);
}

}  // namespace

LoginViewController::LoginViewController(const std::string& title, const Value&) : ViewController(kInterfaceFile) {
    TwitterInterfaceFiles::registerAll();
    navigationItem().setTitle(title);
}

void LoginViewController::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    if (name == "statusLabel") connect(statusLabel_, view);
    else if (name == "explanationLabel") connect(explanationLabel_, view);
    else if (name == "homeMenuSwitch") connect(homeMenuSwitch_, view);
    else if (name == "homeMenuLabel") connect(homeMenuLabel_, view);
    else if (name == "homeMenuExplanationLabel") connect(homeMenuExplanationLabel_, view);
    else if (name == "loginButton") connect(loginButton_, view);
    else if (name == "logoutButton") connect(logoutButton_, view);
    else if (name == "contentView") contentView_ = view;
    else ViewController::connectOutlet(name, view);
}

Control::Action LoginViewController::actionNamed(const std::string& name) {
    // The actions capture the bare page pointer, so they may run only while the page exists. An
    // unknown name gets an empty action.
    if (name == "logIn") return [this](Control&) { logIn(); };
    if (name == "logOut") return [this](Control&) { logOut(); };
    if (name == "changeHomeMenuState") return [this](Control&) { changeHomeMenuState(); };
    return {};
}

void LoginViewController::viewDidLoad() {
    view().setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    auto* scroll = dynamic_cast<ScrollView*>(&view());
    // The form scrolls as far as the content view's frame reaches; without a scroll view or a
    // content view the size stays as it was.
    if (scroll && contentView_) scroll->setContentSize(contentView_->frame().size);
}

namespace {

// The English text is both the key and the default.
std::string localised(const char* text) { return StringTable::text(text, text); }

void setCentredTitle(Button& button, const char* title) {
    button.setTitle(localised(title), StateNormal);
    button.titleLabel().setTextAlignment(TextAlignment::Center);
}

}  // namespace

// The label, button and content outlets are used here without a null check, so this may be called
// only once the view is loaded and all of them are connected.
void LoginViewController::showServiceTexts(const char* explanation, const char* homeMenuExplanation) {
    explanationLabel_->setText(localised(explanation));
    setCentredTitle(*loginButton_, "Authorize");
    loginButton_->titleLabel().setAutoresizingMask(FlexibleWidth);
    setCentredTitle(*logoutButton_, "Log Out");
    homeMenuLabel_->setText(localised("Show in Home Menu"));
    homeMenuExplanationLabel_->setText(localised(homeMenuExplanation));
    statusLabel_->setTextColor(enabledColor());
    view().setBackgroundColor(backgroundColor());
    contentView_->setBackgroundColor(backgroundColor());
}

void LoginViewController::refreshHomeMenu() {
    HVServer* server = HVServer::currentServer();
    if (!server) return;
    // The stream is opened again before the server is announced; a server without a stream is
    // still announced.
    if (HVNotificationStream* stream = server->notificationStream()) stream->createStream(false);
    HVServer::launchNotifications(HVServer::EventCurrentServerChanged, server, server);
}

}  // namespace hv
