/*
 * Builds the help and splash views in code and registers them under the interface file names
 * "HelpPad" and "SplashPad". Each builder lays out its views, asks the owner for actions by name,
 * then hands the finished views back through connectOutlet. The names are the contract with the
 * owner: one it does not know gives a control that does nothing or an outlet that is not set.
 * Texts left empty here are for the owner to fill.
 */
#include "HelpInterfaceFiles.h"

#include "Classes/views/HovraColors.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceFileOwner.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollView.h"

namespace hv {

namespace {

const Color kHelpHeading = HovraColors::deepBlue();
constexpr double kHelpWidth = 540;
constexpr double kHelpButtonWidth = 300;
constexpr double kHelpButtonStep = 44;

std::shared_ptr<Label> helpLabel(const Rect& frame, std::shared_ptr<Font> font) {
    auto label = std::make_shared<Label>(frame);
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(std::move(font));
    label->setTextColor(kHelpHeading);
    return label;
}

// The help view's column: headings and buttons one under the other.
class HelpColumn {
public:
    // Keeps references, so the column must not outlive the view or the owner; helpPad uses it as a
    // local.
    HelpColumn(View& view, InterfaceFileOwner& owner) : view_(view), owner_(owner) {}

    void heading(const char* text) {
        // A heading moves the column on by 10 + 34 = 44 points, the same as a button. The first
        // one starts at 60 + 10 = 70, below the welcome line that ends at 50.
        y_ += 10;
        auto label = helpLabel({20, y_, kHelpWidth - 40, 30}, Font::boldSystemFontOfSize(18));
        label->setText(text);
        view_.addSubview(label);
        y_ += 34;
    }
    void button(const char* title, const char* action) {
        // Centred at x = (540 - 300) / 2 = 120. The button is 37 high in a step of 44, which
        // leaves a gap of 7.
        auto button = std::make_shared<Button>(Rect{(kHelpWidth - kHelpButtonWidth) / 2, y_, kHelpButtonWidth, 37},
                                               ButtonType::RoundedRect);
        button->setTitle(title, StateNormal);
        // A button whose action the owner does not know is still shown, but has no target.
        if (auto wired = owner_.actionNamed(action)) button->addTarget(&owner_, wired, TouchUpInside);
        view_.addSubview(button);
        y_ += kHelpButtonStep;
    }
    double bottom() const { return y_ + 20; }

private:
    View& view_;
    InterfaceFileOwner& owner_;
    double y_ = 60;
};

std::shared_ptr<View> helpPad(InterfaceFileOwner& owner) {
    // The height is not known until the column is filled, so it starts at 0 and is set at the end.
    auto view = std::make_shared<View>(Rect{0, 0, kHelpWidth, 0});
    auto welcome = helpLabel({20, 16, kHelpWidth - 40, 34}, Font::boldSystemFontOfSize(20));
    welcome->setAdjustsFontSizeToFitWidth(true);
    view->addSubview(welcome);
    HelpColumn column(*view, owner);
    column.heading("Online Help");
    column.button("Help Pages", "goToTolvane");
    column.button("Known Issues", "goToFAQ");
    column.button("Using Hovra", "goToUI");
    column.button("The Now Playing Screen", "goToNowPlaying");
    column.button("Setup and Configuration", "goToSetup");
    column.heading("Support");
    column.button("Write a Support Mail", "mailBrannt");
    column.heading("Tutorials");
    column.button("Main Screen", "tutorialMainScreenPad");
    column.button("Context Menus", "tutorialContext");
    column.button("Play Modes", "tutorialMode");
    column.button("Players", "tutorialPlayers");
    column.button("Now Playing", "tutorialNowPlaying");
    column.heading("Licences");
    column.button("Open Source Licences", "copyrightScreen");
    // Four headings and twelve buttons move the column from 60 by 16 * 44 = 704 to 764; with the
    // margin the view is 784 high. A new entry makes it 44 higher by itself.
    view->setFrame({0, 0, kHelpWidth, column.bottom()});
    owner.connectOutlet("view", view);
    owner.connectOutlet("welcome", welcome);
    return view;
}

// The version line over the help view, the hint and "Thank You!" under it.
std::shared_ptr<View> splashPad(InterfaceFileOwner& owner) {
    // From top to bottom: version 10 to 40, scroll view 50 to 515, hint 520 to 550, button 562 to
    // 602. The positions are fixed, so a taller part means moving those below it.
    auto view = std::make_shared<View>(Rect{0, 0, 540, 620});
    auto version = helpLabel({20, 10, 500, 30}, Font::boldSystemFontOfSize(18));
    view->addSubview(version);
    auto scroll = std::make_shared<ScrollView>(Rect{0, 50, 540, 465});
    view->addSubview(scroll);
    auto hint = helpLabel({20, 520, 500, 30}, Font::systemFontOfSize(15));
    hint->setAdjustsFontSizeToFitWidth(true);
    view->addSubview(hint);
    // Gets no title here; HVSplashHelp sets it in viewDidLoad, through the outlet connected below.
    auto dismiss = std::make_shared<Button>(Rect{195, 562, 150, 40}, ButtonType::RoundedRect);
    if (auto action = owner.actionNamed("dismissMe")) dismiss->addTarget(&owner, action, TouchUpInside);
    view->addSubview(dismiss);
    owner.connectOutlet("view", view);
    owner.connectOutlet("copyrightString", version);
    owner.connectOutlet("scrollView", scroll);
    owner.connectOutlet("helpLinkString", hint);
    owner.connectOutlet("dismissButton", dismiss);
    return view;
}

}  // namespace

void HelpInterfaceFiles::registerAll() {
    // A local static is initialized once, even with several threads, so each controller can call
    // this and later calls register nothing again.
    static const bool registered = [] {
        InterfaceFile::registerBuilder("HelpPad", helpPad);
        InterfaceFile::registerBuilder("SplashPad", splashPad);
        return true;
    }();
    (void)registered;
}

}  // namespace hv
