/*
 * Shows one view controller at a time above a bar of tab buttons, and puts those that do not fit
 * the bar behind a More tab with a navigation controller of its own. shownTab_ is a place on the
 * bar while selectedIndex_ is an index into viewControllers_, so the two differ for screens
 * further down the More list. Selections go through showTab, which swaps the views and sends the
 * appearance calls. Customizing reorders the list by way of setViewControllers, which rebuilds the
 * bar and the More list.
 */
#include "TabBarController.h"

#include <algorithm>

#include "BarButtonItem.h"
#include "Button.h"
#include "NavigationController.h"
#include "TabBarControllerDelegate.h"
#include "View.h"

namespace hv {

namespace {

constexpr double kMoreRowHeight = 44;
constexpr Size kCustomizeItem{130, 54};
const Color kBarColor = Color::white(0.12);
const Color kSelectedTab = Color::white(0.3);

}  // namespace

TabBarController::TabBarController() = default;

TabBarController::~TabBarController() {
    // The controllers are shared and may outlive this one, so none may keep pointing to it as
    // parent.
    for (auto& controller : viewControllers_) controller->setParentViewController(nullptr);
}

void TabBarController::loadView() {
    Rect area = Screen::mainScreen().bounds();
    auto container = std::make_shared<View>(area);
    container->setAutoresizesSubviews(true);
    content_ = std::make_shared<View>(Rect{0, 0, area.size.width, area.size.height - kBarHeight});
    // On a resize the content takes up the change in height, while the bar keeps its height and
    // stays at the bottom.
    content_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    content_->setAutoresizesSubviews(true);
    bar_ = std::make_shared<View>(Rect{0, area.size.height - kBarHeight, area.size.width, kBarHeight});
    bar_->setBackgroundColor(kBarColor);
    bar_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    container->addSubview(content_);
    container->addSubview(bar_);
    setView(container);
    rebuildTabs();
}

View& TabBarController::tabBar() {
    // Loads the view on first use, which is what creates bar_.
    view();
    return *bar_;
}

NavigationController* TabBarController::moreNavigationController() const { return hasMore() ? more_.get() : nullptr; }

std::shared_ptr<ViewController> TabBarController::tabController(size_t tab) const {
    // When there are too many controllers, the last place on the bar belongs to More, not to the
    // controller with that index.
    if (hasMore() && tab == kMaxTabs - 1) return more_;
    return tab < viewControllers_.size() ? viewControllers_[tab] : nullptr;
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    // Both the selected and the shown controller are looked up in the old list, so this comes
    // before it is replaced. The pointer is only compared afterwards, as its controller may be
    // gone by then.
    ViewController* selected = selectedViewController();
    if (auto shown = shownController()) shown->view().removeFromSuperview();
    // Old parents are cleared before new ones are set: a controller in both lists must end up with
    // this one as parent.
    for (auto& controller : viewControllers_) controller->setParentViewController(nullptr);
    viewControllers_ = std::move(controllers);
    customizable_ = viewControllers_;
    for (auto& controller : viewControllers_) controller->setParentViewController(this);
    more_.reset();
    if (hasMore()) buildMoreList();
    auto found = std::find_if(viewControllers_.begin(), viewControllers_.end(),
                              [&](const std::shared_ptr<ViewController>& c) { return c.get() == selected; });
    // No tab counts as shown now. Otherwise showTab would return early when the new selection
    // falls on the same tab number.
    shownTab_ = static_cast<size_t>(-1);
    if (isViewLoaded()) rebuildTabs();
    // The selected controller stays selected at its new place, or the first is taken if it has
    // left. With B selected, going from A, B, C to B, A, C selects index 0.
    setSelectedIndex(found != viewControllers_.end() ? size_t(found - viewControllers_.begin()) : 0);
}

// The More list: a row per screen past the fourth, and the Edit button.
void TabBarController::buildMoreList() {
    auto list = std::make_shared<ViewController>();
    list->navigationItem().setTitle("More");
    list->navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(
        "Edit", BarButtonItemStyle::Bordered, this, [this](BarButtonItem&) { beginCustomizingTabBar(); }));
    // If kMaxTabs is 5 and there are seven controllers, the rows are for indexes 4, 5 and 6, at y
    // 0, 44 and 88.
    for (size_t index = kMaxTabs - 1; index < viewControllers_.size(); ++index) {
        auto row = std::make_shared<Button>(
            Rect{0, kMoreRowHeight * double(index - (kMaxTabs - 1)), list->view().bounds().size.width, kMoreRowHeight});
        row->setTitle(viewControllers_[index]->tabBarItem().title, StateNormal);
        row->setImage(viewControllers_[index]->tabBarItem().drawableImage(), StateNormal);
        row->setTitleColor(Color::black(), StateNormal);
        row->setAccessibilityLabel(viewControllers_[index]->tabBarItem().title);
        row->setAutoresizingMask(FlexibleWidth);
        // The row keeps an index, which stays right because setViewControllers builds a new More
        // list whenever the order changes.
        row->addTarget(this, [this, index](Control&) { showInMore(index); }, TouchUpInside);
        list->view().addSubview(row);
    }
    more_ = std::make_shared<NavigationController>(list);
    more_->tabBarItem().title = "More";
}

void TabBarController::beginCustomizingTabBar() {
    if (isCustomizing() || customizable_.empty()) return;
    // Kept to tell the delegate at the end whether the order changed.
    orderBeforeCustomizing_ = viewControllers_;
    pickedForMove_ = nullptr;
    // The sheet covers the content area only: the bar must stay within reach, since its tabs are
    // where a picked screen is put. content_ comes from loadView, so the view has to be loaded.
    customizingSheet_ = std::make_shared<View>(content_->frame());
    customizingSheet_->setBackgroundColor(Color::white(0.95));
    customizingSheet_->setAccessibilityLabel("Configure");
    auto done = std::make_shared<Button>(Rect{content_->bounds().size.width - 90, 10, 80, 34}, ButtonType::RoundedRect);
    done->setTitle("Done", StateNormal);
    done->setAccessibilityLabel("Done");
    done->addTarget(this, [this](Control&) { endCustomizingTabBar(); }, TouchUpInside);
    customizingSheet_->addSubview(done);
    for (size_t index = 0; index < customizable_.size(); ++index) {
        ViewController* controller = customizable_[index].get();
        // Four items to a row: index 5 is in the second column of the second row, at (150, 114),
        // 120 x 44 in size.
        auto item = std::make_shared<Button>(
            Rect{20 + kCustomizeItem.width * double(index % 4), 60 + kCustomizeItem.height * double(index / 4),
                 kCustomizeItem.width - 10, kCustomizeItem.height - 10},
            ButtonType::RoundedRect);
        item->setTitle(controller->tabBarItem().title, StateNormal);
        item->setAccessibilityLabel(controller->tabBarItem().title);
        item->addTarget(this, [this, controller](Control&) { pickForMove(controller); }, TouchUpInside);
        customizingSheet_->addSubview(item);
    }
    content_->setHidden(true);
    view().addSubview(customizingSheet_);
}

void TabBarController::pickForMove(ViewController* controller) {
    pickedForMove_ = controller;
    for (auto& item : customizingSheet_->subviews()) {
        // The item is found by its accessibility label, which beginCustomizingTabBar set to the
        // controller's title; the other buttons go back to clear.
        item->setBackgroundColor(item->accessibilityLabel() == controller->tabBarItem().title ? kSelectedTab
                                                                                              : Color::clear());
    }
}

// The picked screen takes the tab's place, and the tab's screen the picked one's.
void TabBarController::moveToTab(size_t tab) {
    auto picked = std::find_if(viewControllers_.begin(), viewControllers_.end(),
                               [&](const std::shared_ptr<ViewController>& c) { return c.get() == pickedForMove_; });
    // A pick serves for one tap on the bar, even one that moves nothing.
    pickedForMove_ = nullptr;
    // With nothing picked the search finds no controller, and the More tab cannot be replaced.
    if (picked == viewControllers_.end() || (hasMore() && tab == kMaxTabs - 1)) return;
    // Swapped in a copy, because setViewControllers still needs the old order to find what is
    // selected and shown. With F picked from A, B, C, D, E, F, a tap on tab 1 gives A, F, C, D, E,
    // B.
    auto order = viewControllers_;
    std::iter_swap(order.begin() + (picked - viewControllers_.begin()), order.begin() + tab);
    // setViewControllers makes every controller customizable again, so the present choice is saved
    // and put back.
    auto customizable = customizable_;
    setViewControllers(std::move(order));
    customizable_ = std::move(customizable);
    content_->setHidden(true);
    for (auto& item : customizingSheet_->subviews()) item->setBackgroundColor(Color::clear());
}

void TabBarController::endCustomizingTabBar() {
    if (!isCustomizing()) return;
    customizingSheet_->removeFromSuperview();
    customizingSheet_.reset();
    content_->setHidden(false);
    // Compares the controllers in order, so a screen moved away and back again counts as no
    // change.
    bool changed = orderBeforeCustomizing_ != viewControllers_;
    orderBeforeCustomizing_.clear();
    // Told last, when the sheet is gone and the content is visible again.
    if (delegate_) delegate_->tabBarControllerDidEndCustomizing(*this, viewControllers_, changed);
}

std::shared_ptr<ViewController> TabBarController::shownController() const {
    // The value for no tab, the largest size_t, fails this test and gives nullptr.
    return shownTab_ < tabCount() ? tabController(shownTab_) : nullptr;
}

bool TabBarController::goBackALevel() {
    auto shown = shownController();
    return shown && shown->goBackALevel();
}

void TabBarController::rebuildTabs() {
    for (auto& tab : tabs_) tab->removeFromSuperview();
    tabs_.clear();
    size_t count = tabCount();
    // The tabs share the bar's width equally: five on a 320-point bar get 64 each. The test avoids
    // dividing by zero when there are no controllers.
    double width = count ? bar_->bounds().size.width / double(count) : 0;
    for (size_t tab = 0; tab < count; ++tab) {
        auto button = std::make_shared<Button>(Rect{width * double(tab), 0, width, kBarHeight});
        std::string title = tabController(tab)->tabBarItem().title;
        button->setTitle(title, StateNormal);
        button->setImage(tabController(tab)->tabBarItem().drawableImage(), StateNormal);
        button->setAccessibilityLabel(title);
        button->addTarget(this, [this, tab](Control&) { userSelectedTab(tab); }, TouchUpInside);
        bar_->addSubview(button);
        tabs_.push_back(button);
    }
}

void TabBarController::showTab(size_t tab) {
    // Loads the view if need be, since content_ and the tab buttons are used below.
    view();
    if (tab == shownTab_) return;
    // Looked up while shownTab_ still names the old tab; it is updated only at the end.
    auto leaving = shownController();
    auto coming = tabController(tab);
    // Outside a window only the views are swapped. The shown controller gets its appearance calls
    // later, when this controller's own are passed on to it.
    bool appearing = view().window() != nullptr;
    if (appearing && leaving) leaving->viewWillDisappear(false);
    if (leaving) leaving->view().removeFromSuperview();
    if (coming) {
        coming->view().setFrame(content_->bounds());
        coming->view().setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        content_->addSubview(coming->viewPointer());
        if (appearing) coming->viewWillAppear(false);
    }
    if (appearing && leaving) leaving->viewDidDisappear(false);
    if (appearing && coming) coming->viewDidAppear(false);
    for (size_t index = 0; index < tabs_.size(); ++index)
        tabs_[index]->setBackgroundColor(index == tab ? kSelectedTab : Color::clear());
    shownTab_ = tab;
}

void TabBarController::setSelectedIndex(size_t index) {
    if (index >= viewControllers_.size()) return;
    selectedIndex_ = index;
    // Indexes from the More tab's place onwards have no button of their own and are shown inside
    // More.
    if (hasMore() && index >= kMaxTabs - 1) {
        showInMore(index);
    } else {
        showTab(index);
    }
}

void TabBarController::showInMore(size_t index) {
    selectedIndex_ = index;
    showTab(kMaxTabs - 1);
    // The stack becomes the list with the chosen screen on top, replacing any screen opened
    // before, so going back leads to the list.
    more_->setViewControllers({more_->viewControllers().front(), viewControllers_[index]}, true);
}

void TabBarController::userSelectedTab(size_t tab) {
    // While customizing, a tap on a tab says where the picked screen goes; it selects nothing and
    // the delegate is not asked.
    if (isCustomizing()) return moveToTab(tab);
    if (delegate_ && !delegate_->tabBarControllerShouldSelectViewController(*this, *tabController(tab))) return;
    if (hasMore() && tab == kMaxTabs - 1) {
        selectedIndex_ = tab;
        showTab(tab);
        // Tapping More leads back to its list, whichever screen was open in it.
        more_->popToRootViewControllerAnimated(true);
    } else {
        setSelectedIndex(tab);
    }
    // For the More tab the delegate is given the More navigation controller, both here and when
    // asked above.
    if (delegate_) delegate_->tabBarControllerDidSelectViewController(*this, *tabController(tab));
}

ViewController* TabBarController::selectedViewController() const {
    return selectedIndex_ < viewControllers_.size() ? viewControllers_[selectedIndex_].get() : nullptr;
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
    auto found = std::find(viewControllers_.begin(), viewControllers_.end(), controller);
    // A controller that is not in the list leaves the selection as it is.
    if (found != viewControllers_.end()) setSelectedIndex(size_t(found - viewControllers_.begin()));
}

// This and the three methods below pass the container's own appearance calls to the shown
// controller; showTab sends them itself when the tab changes in a window.
void TabBarController::viewWillAppear(bool animated) {
    if (auto shown = shownController()) shown->viewWillAppear(animated);
}

void TabBarController::viewDidAppear(bool animated) {
    if (auto shown = shownController()) shown->viewDidAppear(animated);
}

void TabBarController::viewWillDisappear(bool animated) {
    if (auto shown = shownController()) shown->viewWillDisappear(animated);
}

void TabBarController::viewDidDisappear(bool animated) {
    if (auto shown = shownController()) shown->viewDidDisappear(animated);
}

}  // namespace hv
