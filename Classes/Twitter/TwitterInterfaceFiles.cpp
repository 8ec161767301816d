/*
 * Builds four interface files in code and registers a builder for each under the name it is loaded
 * by. A builder lays its views out at a fixed design size, asks the owner for actions by name,
 * hands the finished views to the owner's outlets and returns the root view. Autoresizing masks
 * then adapt the fixed frames to the real page. The action, outlet and file names are plain
 * strings shared with the controllers, so a name changed on one side has to change on the other.
 * Registration has to come before the first load.
 */
#include "TwitterInterfaceFiles.h"

#include "Classes/nowplaying/NPUIMultiStateButton.h"
#include "LoginViewController.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceFileOwner.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextView.h"

namespace hv {

namespace {

constexpr double kFormWidth = 600;
constexpr double kFormHeight = 380;
// 600 - 40 = 560, which leaves 20 points free on either side of a line that starts at x = 20.
constexpr double kLineWidth = kFormWidth - 40;
constexpr double kButtonWidth = 300;
// The form stays centred as the page widens.
constexpr unsigned kCentred = FlexibleLeftMargin | FlexibleRightMargin;

// The background is clear so that the page's own colour shows behind the text. The text is left
// unset: a builder sets the fixed captions, and the owner fills the rest through its outlets.
std::shared_ptr<Label> formLabel(const Rect& frame, std::shared_ptr<Font> font, int lines, const Color& color) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(std::move(font));
    label->setNumberOfLines(lines);
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    return label;
}

// (600 - 300) / 2 = 150, so the button runs from x = 150 to 450 on the form.
Rect centredButton(double y) { return {(kFormWidth - kButtonWidth) / 2, y, kButtonWidth, 44}; }

// Looks the action up in the owner by name. When the owner has none under that name, the button is
// still made and shown, but no target is added and a tap does nothing. The title also serves as
// the accessibility label.
std::shared_ptr<Button> formButton(const Rect& frame, const char* title, const char* action,
                                   InterfaceFileOwner& owner) {
    auto button = Button::buttonWithType(ButtonType::RoundedRect);
    button->setFrame(frame);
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
    // The first button ends at 140 + 44 = 184 and the second starts at 196, a gap of 12 points.
    auto login = formButton(centredButton(140), "Authorize", "logIn", owner);
    auto logout = formButton(centredButton(196), "Log Out", "logOut", owner);
    auto caption = formLabel({20, 272, 440, 27}, Font::boldSystemFontOfSize(17), 1, Color::black());
    caption->setText("Show in Home Menu");
    auto onHome = std::make_shared<Switch>();
    // Placed from the right: the switch ends at 600 - 20 = 580, the same edge as the full-width
    // lines (20 + 560), whatever the switch's own width is.
    onHome->setFrame({kFormWidth - 20 - Switch::kSize.width, 272, Switch::kSize.width, Switch::kSize.height});
    onHome->setAccessibilityLabel("Show in Home Menu");
    // A switch reports ValueChanged, not the TouchUpInside that the buttons use. The handler can
    // then read the new state from the switch.
    if (auto wired = owner.actionNamed("changeHomeMenuState")) onHome->addTarget(&owner, wired, ValueChanged);
    auto switchExplanation = formLabel({20, 306, kLineWidth, 44}, Font::systemFontOfSize(14), 2, Color::darkGray());
    for (const auto& part : std::initializer_list<std::shared_ptr<View>>{status, explanation, login, logout, caption,
                                                                          onHome, switchExplanation}) {
        content->addSubview(part);
    }
    // The scroll view is the root and the outlet "view", while the form inside it is the separate
    // outlet "contentView". The bounce lets the page be dragged even when the form fits.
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
    // White level 0 is black, here at 0.4 opacity, so the page underneath stays visible.
    view->setBackgroundColor(Color::white(0, 0.4));
    view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    auto indicator = std::make_shared<ActivityIndicatorView>(true);
    indicator->setCenter({384, 512});
    // All four margins are flexible, which keeps the spinner in the middle when the cover is
    // stretched or shrunk from 768 by 1024. The centre given above is half of that size: 384 and
    // 512.
    indicator->setAutoresizingMask(kCentred | FlexibleTopMargin | FlexibleBottomMargin);
    view->addSubview(indicator);
    owner.connectOutlet("view", view);
    owner.connectOutlet("myActivityIndicator", indicator);
    return view;
}

// A tweet's row: the author's picture at the left, the author's name above
// the text, the date at the right (the page puts it 8 points inside its
// right edge). The views are found by tag: 1 date, 2 author, 3 text, 4 picture.
std::shared_ptr<View> timelineCellPad(InterfaceFileOwner& owner) {
    constexpr double kWidth = 768;
    // The picture covers x = 12 to 62, and 12 more points of space give 74.
    constexpr double kTextX = 74;
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "TimelineCellPad");
    cell->setFrame({0, 0, kWidth, TwitterInterfaceFiles::kTimelineRowHeight});
    // The parts grow and shrink with the content view from the row's width,
    // not from the empty frame it has until the row is laid out.
    cell->contentView().setFrame(cell->bounds());
    // Starts at 768 - 8 - 220 = 540 and ends at 760. The author's name, from 74 to 514, stops
    // before it. The date gets no autoresizing mask, unlike the two labels beside the picture,
    // because the page positions it itself.
    auto date = formLabel({kWidth - 8 - 220, 8, 220, 18}, Font::systemFontOfSize(13), 1, Color::darkGray());
    date->setTextAlignment(TextAlignment::Right);
    date->setTag(1);
    auto author = formLabel({kTextX, 8, 440, 20}, Font::boldSystemFontOfSize(16), 1, Color::black());
    author->setTag(2);
    author->setAutoresizingMask(FlexibleWidth);
    // The width is 768 - 74 - 44 = 650, so the text ends at x = 724. It covers y = 30 to 82,
    // inside the row height of 88, so more lines or a larger font need a higher row.
    auto message = formLabel({kTextX, 30, kWidth - kTextX - 44, 52}, Font::systemFontOfSize(15), 3, Color::black());
    message->setTag(3);
    message->setAutoresizingMask(FlexibleWidth);
    auto picture = std::make_shared<ImageView>(Rect{12, 12, 50, 50});
    picture->setTag(4);
    // The tags, not the outlets, lead to these parts: only the cell itself is connected below.
    for (const auto& part : std::initializer_list<std::shared_ptr<View>>{date, author, message, picture})
        cell->contentView().addSubview(part);
    owner.connectOutlet("nibLoadedCell", cell);
    return cell;
}

// The composer: its own bar (Cancel, the title, Tweet), the text, "@" and
// "#" with the characters left beside them, and the item's link with its
// icon and the switch that includes it.
std::shared_ptr<View> tweetViewPad(InterfaceFileOwner& owner) {
    constexpr double kWidth = 540;
    auto view = std::make_shared<View>(Rect{0, 0, kWidth, 620});
    auto bar = std::make_shared<NavigationBar>(Rect{0, 0, kWidth, NavigationBar::kHeight});
    bar->setAutoresizingMask(FlexibleWidth);
    auto text = std::make_shared<TextView>(Rect{20, 64, kWidth - 40, 180});
    text->setFont(Font::systemFontOfSize(18));
    text->setBackgroundColor(Color::whiteColor());
    text->layer().cornerRadius = 8;
    text->layer().borderWidth = 1;
    text->layer().borderColor = Color::white(2.0 / 3);
    text->setAutoresizingMask(FlexibleWidth);
    text->setAccessibilityLabel("Tweet text");
    // Ends at 540 - 120 + 100 = 520, flush with the right edge of the text view (20 + 500). The
    // flexible left margin keeps it there as the page widens.
    auto count = formLabel({kWidth - 120, 256, 100, 40}, Font::boldSystemFontOfSize(20), 1, Color::darkGray());
    count->setTextAlignment(TextAlignment::Right);
    count->setAutoresizingMask(FlexibleLeftMargin);
    auto icon = std::make_shared<ImageView>(Rect{20, 316, 32, 32});
    // The label ends at 60 + 410 = 470 and the switch starts at 480. As the page widens the label
    // takes the extra width and the switch moves right, so the gap of 10 stays.
    auto link = formLabel({60, 316, kWidth - 130, 32}, Font::systemFontOfSize(14), 1, Color::black());
    link->setAutoresizingMask(FlexibleWidth);
    // At 40 points high from y = 312, its middle is at 332, like that of the icon and the label
    // (316 + 16). No action is added here, in contrast to the "@" and "#" buttons.
    auto linkSwitch = std::make_shared<NPUIMultiStateButton>(Rect{kWidth - 60, 312, 40, 40});
    linkSwitch->setAutoresizingMask(FlexibleLeftMargin);
    for (const auto& part : std::initializer_list<std::shared_ptr<View>>{
             bar, text, formButton({20, 256, 60, 40}, "@", "addAt", owner),
             formButton({90, 256, 60, 40}, "#", "addHash", owner), count, icon, link, linkSwitch})
        view->addSubview(part);
    owner.connectOutlet("view", view);
    owner.connectOutlet("navBar", bar);
    owner.connectOutlet("textView", text);
    owner.connectOutlet("charCount", count);
    owner.connectOutlet("linkTypeImage", icon);
    owner.connectOutlet("urlLabel", link);
    owner.connectOutlet("urlSwitch", linkSwitch);
    return view;
}

}  // namespace

// The flag makes it cheap for each controller to call this before it loads its file. The names
// have to match the ones the controllers load, such as TweetViewController::kInterfaceFile for the
// composer.
void TwitterInterfaceFiles::registerAll() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    InterfaceFile::registerBuilder("LoginView", loginView);
    InterfaceFile::registerBuilder("ProgressView", progressView);
    InterfaceFile::registerBuilder("TimelineCellPad", timelineCellPad);
    InterfaceFile::registerBuilder("TweetViewPad", tweetViewPad);
}

}  // namespace hv
