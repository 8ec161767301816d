/*
 * Shows one tab's screen at a time beside a menu column and keeps three things in step: the list
 * of tabs, the selected index and the screen on top of an inner navigation controller. A choice
 * comes from the menu, from a caller by index or controller, or from a new tab list; the shown
 * screen is then replaced and the matching row marked. An index of kNotFound means no tab is
 * selected, with the placeholder or a screen of no tab in front. The child controllers are made in
 * viewDidLoad, so setViewControllers, showAlone and layout call view() first.
 */
#include "HVUINoTabBarController.h"

#include <algorithm>

#include "HVUISplitMenuMenuController.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBarControllerDelegate.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

namespace hv {

namespace {

constexpr double kDefaultHeaderHeight = 44;
// The same colour as the menu column's own background, so the item below the menu looks like part
// of the column; change both together.
const Color kItemBackground = Color::rgb255(229, 238, 248);

void addBorder(View& view) {
    view.layer().borderWidth = 1;
    view.layer().borderColor = Color::white(0.5, 0.5);
}

// Fills the content area while there is neither a tab nor another screen to show. The image's 784
// points are the content area's landscape width in layout.
std::shared_ptr<ViewController> makePlaceholder() {
    auto placeholder = std::make_shared<ViewController>();
    auto image = std::make_shared<ImageView>(Rect{0, 0, 784, 922});
    image->setImage(DrawableImage::imageNamed("Branntscreen.png"));
    placeholder->view().addSubview(image);
    return placeholder;
}

// A missing view counts as 0 high, so layout can read the optional items' heights without testing
// each one first.
double height(const std::shared_ptr<View>& view) { return view ? view->frame().size.height : 0; }

}  // namespace

HVUINoTabBarController::HVUINoTabBarController(std::string interfaceFileName)
    : ViewController(std::move(interfaceFileName)) {}

HVUINoTabBarController::~HVUINoTabBarController() = default;

void HVUINoTabBarController::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    if (name == "mainView") mainView_ = view;
    else if (name == "headerView") headerView_ = view;
    else if (name == "menuTopItem") menuTopItem_ = view;
    else if (name == "menuBottomItem") menuBottomItem_ = view;
    else ViewController::connectOutlet(name, view);
}

void HVUINoTabBarController::loadView() {
    ViewController::loadView();
    // Header and main view are checked one by one below, so an interface file may supply either
    // alone. The main view made here has no frame until layout gives it one.
    if (!isViewLoaded()) setView(std::make_shared<View>(Screen::mainScreen().bounds()));
    if (!headerView_) {
        headerView_ = std::make_shared<View>(Rect{0, 0, view().bounds().size.width, kDefaultHeaderHeight});
        view().addSubview(headerView_);
    }
    if (!mainView_) {
        mainView_ = std::make_shared<View>();
        view().addSubview(mainView_);
    }
}

void HVUINoTabBarController::viewDidLoad() {
    dummyChildController_ = makePlaceholder();
    // The menu keeps a plain pointer to this container and reads the tabs through it each time it
    // builds its rows.
    menuController_ = std::make_shared<HVUISplitMenuMenuController>(this);
    menuController_->setParentViewController(this);
    mainView_->addSubview(menuController_->viewPointer());
    intermediateNavCtrl_ = std::make_shared<NavigationController>(dummyChildController_);
    intermediateNavCtrl_->setParentViewController(this);
    intermediateNavCtrl_->setNavigationBarHidden(true, false);
    mainView_->addSubview(intermediateNavCtrl_->viewPointer());
    // Added after the menu, the two items lie over it in the narrow strips where layout lets their
    // frames overlap.
    if (menuTopItem_) mainView_->addSubview(menuTopItem_);
    if (menuBottomItem_) {
        mainView_->addSubview(menuBottomItem_);
        addBorder(*menuBottomItem_);
        menuBottomItem_->setBackgroundColor(kItemBackground);
    }
    view().bringSubviewToFront(headerView_.get());
    addBorder(menuController_->view());
    layout(Screen::mainScreen().isLandscape());
}

// The desktop's window has no status bar: the container fills the screen.
void HVUINoTabBarController::layout(bool landscape) {
    view();
    const double screenHeight = landscape ? Screen::kShortSide : Screen::kLongSide;
    const double header = height(headerView_);
    const double top = height(menuTopItem_);
    const double bottom = height(menuBottomItem_);
    const double area = screenHeight - header;
    view().setFrame({0, 0, landscape ? Screen::kLongSide : Screen::kShortSide, screenHeight});
    mainView_->setFrame({0, header, view().bounds().size.width, area});
    // The menu starts 1 point inside the top item and ends 2 points past the top of the bottom
    // item, so no gap shows between them. With an area of 700, a top item of 50 and a bottom item
    // of 60, the menu starts at 49 and is 700 - 49 + 2 - 60 = 593 high: it ends at 642, and the
    // bottom item begins at 640. The top item itself is not moved; only its height counts.
    double menuY = menuTopItem_ ? top - 1 : 0;
    double menuHeight = area - menuY + 2 - (menuBottomItem_ ? bottom : 0);
    menuController_->view().setFrame({0, menuY, kMenuWidth, menuHeight});
    intermediateNavCtrl_->view().setFrame({kMenuWidth, 0, landscape ? 784.0 : 528.0, area});
    if (menuBottomItem_) {
        Rect frame = menuBottomItem_->frame();
        menuBottomItem_->setFrame({frame.origin.x, area - bottom, frame.size.width, bottom});
    }
}

// The top of the container's own navigation controller, or nullptr before the view has loaded. For
// a tab that is itself a navigation controller this is that controller, not the screen inside it.
ViewController* HVUINoTabBarController::shownViewController() const {
    return intermediateNavCtrl_ ? intermediateNavCtrl_->topViewController() : nullptr;
}

bool HVUINoTabBarController::goBackALevel() {
    ViewController* shown = shownViewController();
    return shown && shown->goBackALevel();
}

View& HVUINoTabBarController::contentView() const { return intermediateNavCtrl_->view(); }

bool HVUINoTabBarController::isShown(size_t index) const {
    return index < viewControllers_.size() && shownViewController() == viewControllers_[index].get();
}

// Replaces the inner navigation controller's whole stack, without animation, so nothing shown
// earlier remains beneath the new screen.
void HVUINoTabBarController::showAlone(const std::shared_ptr<ViewController>& controller) {
    view();
    intermediateNavCtrl_->setViewControllers({controller}, false);
}

// The selected screen keeps its selection wherever it moved, and a screen
// of no tab stays in front unless it became one; else the same place when
// the new list has it; else the first tab; the placeholder without tabs.
void HVUINoTabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
    view();
    // The old selection is looked up before the list is replaced, since afterwards its index would
    // refer to the new tabs. With B selected in A, B, C, the list C, A, B gives index 2; D, E
    // gives 1, the same place; D alone gives 0.
    ViewController* outside = shownOutsideTabs();
    ViewController* selected = outside ? outside : selectedViewController();
    auto found = std::find_if(controllers.begin(), controllers.end(),
                              [&](const std::shared_ptr<ViewController>& c) { return c.get() == selected; });
    bool staysOutside = outside && found == controllers.end();
    size_t index = 0;
    if (selected && found != controllers.end()) {
        index = size_t(found - controllers.begin());
    } else if (hvSelectedIndex_ < controllers.size()) {
        index = hvSelectedIndex_;
    }
    viewControllers_ = std::move(controllers);
    if (viewControllers_.empty()) hvSelectedIndex_ = kNotFound;
    // The menu reads the tabs back from this container, so the new list must be stored first. The
    // rows must exist before setSelectedIndex marks one.
    menuController_->reloadData();
    if (staysOutside) return;
    if (viewControllers_.empty()) return showAlone(dummyChildController_);
    setSelectedIndex(index);
}

// An index outside the list, kNotFound included, does nothing. Choosing the tab already in front
// never replaces its screen: from the menu it pops a navigation controller to its root, or else
// sends the screen viewWillAppear again. The delegate hears only of a menu choice that changes the
// screen.
void HVUINoTabBarController::setSelectedIndex(size_t index, bool popIfDuplicate) {
    if (index >= viewControllers_.size()) return;
    const auto& controller = viewControllers_[index];
    // The index alone is not enough: after a new tab list the same index may belong to another
    // screen, which still has to be shown.
    if (index == hvSelectedIndex_ && isShown(index)) {
        menuController_->setSelectionForRow(int(index));
        if (!popIfDuplicate) return;
        auto* navigation = dynamic_cast<NavigationController*>(controller.get());
        if (navigation && navigation->viewControllers().size() > 1) {
            navigation->popToRootViewControllerAnimated(true);
        } else {
            controller->viewWillAppear(false);
        }
        return;
    }
    hvSelectedIndex_ = index;
    showAlone(controller);
    menuController_->setSelectionForRow(int(index));
    if (popIfDuplicate && delegate_) delegate_->tabBarControllerDidSelectViewController(*this, *controller);
}

ViewController* HVUINoTabBarController::selectedViewController() const {
    return hvSelectedIndex_ < viewControllers_.size() ? viewControllers_[hvSelectedIndex_].get() : nullptr;
}

void HVUINoTabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
    if (!controller) return;
    auto found = std::find(viewControllers_.begin(), viewControllers_.end(), controller);
    if (found != viewControllers_.end()) {
        setSelectedIndex(size_t(found - viewControllers_.begin()));
        return;
    }
    // A screen of no tab leaves the index at kNotFound, which is how shownOutsideTabs recognises
    // it later.
    showAlone(controller);
    // Only an index inside the list has a row to deselect.
    if (hvSelectedIndex_ < viewControllers_.size()) menuController_->deselectRow();
    hvSelectedIndex_ = kNotFound;
}

ViewController* HVUINoTabBarController::shownOutsideTabs() const {
    ViewController* shown = shownViewController();
    // Before the view loads both pointers are null and compare equal, so the answer is nullptr
    // then too.
    bool placeholder = shown == dummyChildController_.get();
    return hvSelectedIndex_ == kNotFound && !placeholder ? shown : nullptr;
}

void HVUINoTabBarController::viewWillAppear(bool animated) {
    // The children are no tabs of a system container, so the appearance calls are handed on to
    // them here and in the three methods below.
    layout(Screen::mainScreen().isLandscape());
    intermediateNavCtrl_->viewWillAppear(animated);
    menuController_->viewWillAppear(animated);
}

// The header is the window's title bar: popovers keep below it.
void HVUINoTabBarController::viewDidAppear(bool animated) {
    if (Window* window = view().window()) window->setBarInsets({height(headerView_), 0, 0, 0});
    intermediateNavCtrl_->viewDidAppear(animated);
    menuController_->viewDidAppear(animated);
}

void HVUINoTabBarController::viewWillDisappear(bool animated) {
    intermediateNavCtrl_->viewWillDisappear(animated);
    menuController_->viewWillDisappear(animated);
}

void HVUINoTabBarController::viewDidDisappear(bool animated) {
    intermediateNavCtrl_->viewDidDisappear(animated);
    menuController_->viewDidDisappear(animated);
}

void HVUINoTabBarController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation,
                                                                        double duration) {
    // Laid out for the orientation to come, and before the menu rebuilds its rows, which take
    // their width from the column. The rebuilt rows keep the mark but are not scrolled, so the
    // last step brings the selected one into sight.
    layout(isLandscape(orientation));
    menuController_->willAnimateRotationToInterfaceOrientation(orientation, duration);
    intermediateNavCtrl_->willAnimateRotationToInterfaceOrientation(orientation, duration);
    if (hvSelectedIndex_ != kNotFound) menuController_->setSelectionForRow(int(hvSelectedIndex_));
}

}  // namespace hv
