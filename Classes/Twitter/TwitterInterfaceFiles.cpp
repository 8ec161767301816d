#include "TwitterInterfaceFiles.h"

#include "LoginViewController.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceFileOwner.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Switch.h"

namespace hv {

namespace {

constexpr double kFormWidth = 600;
constexpr double kFormHeight = 380;
constexpr double kLineWidth = kFormWidth - 40;
constexpr double kButtonWidth = 300;
// The form stays centred as the page widens.
constexpr unsigned kCentred = FlexibleLeftMargin | FlexibleRightMargin;

std::shared_ptr<Label> formLabel(const Rect& frame, std::shared_ptr<Font> font, int lines, const Color& color) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(std::move(font));
    label->setNumberOfLines(lines);
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    return label;
}

std::shared_ptr<Button> formButton(double y, const char* title, const char* action, InterfaceFileOwner& owner) {
    auto button = Button::buttonWithType(ButtonType::RoundedRect);
    button->setFrame({(kFormWidth - kButtonWidth) / 2, y, kButtonWidth, 44});
    button->setTitle(title, StateNormal);
    button->setAccessibilityLabel(title);
    if (auto wired = owner.actionNamed(action)) button->addTarget(&owner, wired, TouchUpInside);
    return button;
}

// The service's state, why to authorise, the two buttons, and the switch
// that puts the service on the home menu with its caption and what it does.
std::shared_ptr<View> loginView(InterfaceFileOwner& owner) {
    auto content = std::make_shared<View>(Rect{0, 0, kFormWidth, kFormHeight});
    content->setBackgroundColor(LoginViewController::backgroundColor());
    content->setAutoresizingMask(kCentred);
    auto status = formLabel({20, 20, kLineWidth, 30}, Font::boldSystemFontOfSize(20), 1, Color::black());
    status->setTextAlignment(TextAlignment::Center);
    auto explanation = formLabel({20, 58, kLineWidth, 66}, Font::systemFontOfSize(16), 3, Color::darkGray());
    explanation->setTextAlignment(TextAlignment::Center);
    auto login = formButton(140, "Authorize", "logIn", owner);
    auto logout = formButton(196, "Log Out", "logOut", owner);
    auto caption = formLabel({20, 272, 440, 27}, Font::boldSystemFontOfSize(17), 1, Color::black());
    caption->setText("Show in Home Menu");
    auto onHome = std::make_shared<Switch>();
    onHome->setFrame({kFormWidth - 20 - Switch::kSize.width, 272, Switch::kSize.width, Switch::kSize.height});
    onHome->setAccessibilityLabel("Show in Home Menu");
    if (auto wired = owner.actionNamed("changeHomeMenuState")) onHome->addTarget(&owner, wired, ValueChanged);
    auto switchExplanation = formLabel({20, 306, kLineWidth, 44}, Font::systemFontOfSize(14), 2, Color::darkGray());
    for (const auto& part : std::initializer_list<std::shared_ptr<View>>{status, explanation, login, logout, caption,
                                                                          onHome, switchExplanation}) {
        content->addSubview(part);
    }
    auto view = std::make_shared<ScrollView>(Rect{0, 0, kFormWidth, kFormHeight});
    view->setBackgroundColor(LoginViewController::backgroundColor());
    view->setAlwaysBounceVertical(true);
    view->addSubview(content);
    owner.connectOutlet("view", view);
    owner.connectOutlet("contentView", content);
    owner.connectOutlet("statusLabel", status);
    owner.connectOutlet("explanationLabel", explanation);
    owner.connectOutlet("loginButton", login);
    owner.connectOutlet("logoutButton", logout);
    owner.connectOutlet("homeMenuLabel", caption);
    owner.connectOutlet("homeMenuSwitch", onHome);
    owner.connectOutlet("homeMenuExplanationLabel", switchExplanation);
    return view;
}

// A dimmed cover with a large spinner in its middle, as big as the view it
// is put on.
std::shared_ptr<View> progressView(InterfaceFileOwner& owner) {
    auto view = std::make_shared<View>(Rect{0, 0, 768, 1024});
    view->setBackgroundColor(Color::white(0, 0.4));
    view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    auto indicator = std::make_shared<ActivityIndicatorView>(true);
    indicator->setCenter({384, 512});
    indicator->setAutoresizingMask(kCentred | FlexibleTopMargin | FlexibleBottomMargin);
    view->addSubview(indicator);
    owner.connectOutlet("view", view);
    owner.connectOutlet("myActivityIndicator", indicator);
    return view;
}

}  // namespace

void TwitterInterfaceFiles::registerAll() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    InterfaceFile::registerBuilder("LoginView", loginView);
    InterfaceFile::registerBuilder("ProgressView", progressView);
}

}  // namespace hv
