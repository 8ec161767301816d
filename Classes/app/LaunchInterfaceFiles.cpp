#include "LaunchInterfaceFiles.h"

#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/views/HovraColors.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceFileOwner.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Toolbar.h"
#include "Platform/UI/ViewController.h"

namespace hv {

namespace {

const Color kPanelBlue = HovraColors::deepBlue();

std::shared_ptr<Label> taggedLabel(const Rect& frame, int tag) {
    auto label = std::make_shared<Label>(frame);
    label->setTag(tag);
    label->setTextAlignment(TextAlignment::Center);
    return label;
}

std::shared_ptr<TextField> taggedField(const Rect& frame, int tag) {
    auto field = std::make_shared<TextField>(frame);
    field->setTag(tag);
    field->setBackgroundColor(Color::whiteColor());
    return field;
}

// Tag 2 the request, 3 the server's address, 4 the user name, 5 the password.
std::shared_ptr<View> passwordQuest(InterfaceFileOwner& owner) {
    auto view = std::make_shared<View>(Rect{0, 0, 540, 576});
    view->setBackgroundColor(HovraColors::paleBackground());
    view->addSubview(taggedLabel({20, 30, 500, 24}, 2));
    view->addSubview(taggedLabel({20, 60, 500, 24}, 3));
    view->addSubview(taggedField({70, 110, 400, 30}, 4));
    auto password = taggedField({70, 160, 400, 30}, 5);
    password->setSecureTextEntry(true);
    view->addSubview(password);
    owner.connectOutlet("view", view);
    return view;
}

// A spinner and, tagged 2, the text under it.
// The list screens' "Loading...": tagged so a table keeps it above its
// rows, in the middle of the content pane's width, near the top.
std::shared_ptr<View> spinnerPad(InterfaceFileOwner& owner) {
    auto view = std::make_shared<View>(Rect{292, 200, 200, 120});
    view->setTag(BVTableView::kSpinnerTag);
    view->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleBottomMargin);
    view->setBackgroundColor(Color::white(0, 0.7));
    view->layer().cornerRadius = 10;
    auto spinner = std::make_shared<ActivityIndicatorView>(true);
    spinner->setCenter({100, 44});
    spinner->startAnimating();
    view->addSubview(spinner);
    auto text = taggedLabel({10, 76, 180, 24}, 2);
    text->setTextColor(Color::whiteColor());
    view->addSubview(text);
    owner.connectOutlet("view", view);
    return view;
}

// The menu column's top item: the search bar with the global-search button
// at its right.
std::shared_ptr<View> menuSearchItem(const std::shared_ptr<SearchBar>& bar,
                                     const std::shared_ptr<BarButtonItem>& button) {
    constexpr double kButtonRoom = 76;
    bar->setFrame({0, 0, HVUINoTabBarController::kMenuWidth - kButtonRoom, SearchBar::kHeight});
    bar->setPlaceholder("Search");
    bar->setAccessibilityLabel("Search");
    auto item = std::make_shared<Toolbar>(Rect{0, 0, HVUINoTabBarController::kMenuWidth, SearchBar::kHeight});
    item->setItems({std::make_shared<BarButtonItem>(bar), BarButtonItem::space(BarButtonSystemItem::FlexibleSpace),
                    button});
    return item;
}

// The header over the main screen; the tab container fills the rest, the
// search bar and its global-search button above the menu column and the
// now-playing panel at its bottom, when the program has them.
std::shared_ptr<View> mainWindow(InterfaceFileOwner& owner) {
    auto view = std::make_shared<View>(Rect{0, 0, Screen::kLongSide, Screen::kShortSide});
    auto header = std::make_shared<View>(Rect{0, 0, 1024, 44});
    header->setBackgroundColor(kPanelBlue);
    header->setAutoresizingMask(FlexibleWidth);
    auto title = taggedLabel({0, 0, 1024, 44}, 1);
    title->setText("Hovra");
    title->setFont(Font::boldSystemFontOfSize(20));
    title->setTextColor(Color::whiteColor());
    title->setAutoresizingMask(FlexibleWidth);
    header->addSubview(title);
    view->addSubview(header);
    owner.connectOutlet("view", view);
    owner.connectOutlet("headerView", header);
    SharedScreens* shared = SharedScreens::installed();
    std::shared_ptr<SearchBar> bar = shared ? shared->searchBar() : nullptr;
    std::shared_ptr<BarButtonItem> button = shared ? shared->globalSearchButton() : nullptr;
    if (bar && button) owner.connectOutlet("menuTopItem", menuSearchItem(bar, button));
    if (std::shared_ptr<ViewController> panel = shared ? shared->getNowPlaying() : nullptr)
        owner.connectOutlet("menuBottomItem", panel->viewPointer());
    return view;
}

}  // namespace

void LaunchInterfaceFiles::registerAll() {
    static const bool registered = [] {
        InterfaceFile::registerBuilder("PasswordQuest", passwordQuest);
        InterfaceFile::registerBuilder("SpinnerPad", spinnerPad);
        InterfaceFile::registerBuilder("HovraMainWindow", mainWindow);
        return true;
    }();
    (void)registered;
}

}  // namespace hv
