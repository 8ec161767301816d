/*
 * Keeps a stack of screens and shows the last one between a navigation bar and a toolbar. Once
 * constructed, each push, pop or set goes through replaceStack, which moves the parent links,
 * sends the appearance calls, has show rebuild the bars and content, and may hand over to slide.
 * Until the view is loaded only the stack and the parent links change; loadView then shows
 * whatever is on top. Layout and popover size both follow from the two hidden flags, so a change
 * to either flag has to refresh both.
 */
#include "NavigationController.h"

#include <algorithm>

#include "Animator.h"
#include "BarButtonItem.h"
#include "NavigationBar.h"
#include "Toolbar.h"
#include "View.h"

namespace hv {

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) {
        // Comes before the parent is set: the former stack clears the parent of each screen it
        // held, this one included.
        takeFromFormerStack(*root);
        root->setParentViewController(this);
        stack_.push_back(std::move(root));
    }
}

NavigationController::~NavigationController() {
    // Others may still hold these screens, and their parent is a plain pointer that
    // takeFromFormerStack would follow later.
    for (auto& controller : stack_) controller->setParentViewController(nullptr);
}

void NavigationController::loadView() {
    auto container = std::make_shared<View>(Screen::mainScreen().bounds());
    container->setAutoresizesSubviews(true);
    bar_ = std::make_shared<NavigationBar>(Rect{0, 0, container->bounds().size.width, NavigationBar::kHeight});
    content_ = std::make_shared<View>(container->bounds());
    content_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    content_->setAutoresizesSubviews(true);
    content_->setClipsToBounds(true);
    toolbar_ = std::make_shared<Toolbar>();
    // Both bars keep to their edges when a popover resizes the stack.
    bar_->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
    toolbar_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    // The content goes in first, so both bars lie above it.
    container->addSubview(content_);
    container->addSubview(bar_);
    container->addSubview(toolbar_);
    setView(container);
    // Sends no appearance calls; the top screen gets those when the controller receives its own.
    show(topViewController());
}

NavigationBar& NavigationController::navigationBar() {
    // Asked for its effect: loading the view is what creates the bar.
    view();
    return *bar_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    bool changed = hidden != barHidden_;
    barHidden_ = hidden;
    // The bar's height counts in the popover size, so a popover has to hear of the change even
    // before the view is loaded.
    if (changed && !stack_.empty()) contentSizeForViewInPopoverDidChange();
    if (isViewLoaded()) layoutContent();
}

Toolbar& NavigationController::toolbar() {
    view();
    return *toolbar_;
}

void NavigationController::setToolbarHidden(bool hidden, bool animated) {
    if (hidden == toolbarHidden_) return;
    toolbarHidden_ = hidden;
    if (!stack_.empty()) contentSizeForViewInPopoverDidChange();
    if (!isViewLoaded()) return;
    // Off a window nobody would see the movement, so the new layout applies at once.
    if (!animated || !onWindow()) return layoutContent();
    Animator::animate(Animator::kTransitionDuration, [this] { layoutContent(); });
}

void NavigationController::showToolbarItems(ViewController& top, bool animated) {
    // Items of a screen that isn't on top are ignored here; show reads them when that screen
    // becomes the top.
    if (!isViewLoaded() || &top != topViewController()) return;
    if (!animated || !onWindow()) return toolbar_->setItems(top.toolbarItems());
    toolbar_->setAlpha(0);
    toolbar_->setItems(top.toolbarItems());
    Animator::animate(Animator::kTransitionDuration, [this] { toolbar_->setAlpha(1); });
}

Size NavigationController::contentSizeForViewInPopover() const {
    Size topSize = stack_.empty() ? Size{} : stack_.back()->contentSizeForViewInPopover();
    // An empty size means the top screen asks for none, and bar heights alone would make no useful
    // popover.
    if (topSize == Size{}) return ViewController::contentSizeForViewInPopover();
    // A 320 by 400 screen gives 320 by 444 with only the navigation bar showing, and 320 by 488
    // with the toolbar too.
    double bars = (barHidden_ ? 0 : NavigationBar::kHeight) + (toolbarHidden_ ? 0 : kToolbarHeight);
    return {topSize.width, topSize.height + bars};
}

bool NavigationController::isModalInPopover() const {
    return ViewController::isModalInPopover() || (!stack_.empty() && stack_.back()->isModalInPopover());
}

void NavigationController::layoutContent() {
    Rect area = view().bounds();
    bar_->setHidden(barHidden_);
    bar_->setFrame({0, 0, area.size.width, NavigationBar::kHeight});
    toolbar_->setHidden(toolbarHidden_);
    toolbar_->setFrame({0, area.size.height - kToolbarHeight, area.size.width, kToolbarHeight});
    // A hidden bar gives its strip to the content: in a height of 480, the bar alone leaves 436
    // starting at 44, and both bars leave 392.
    double top = barHidden_ ? 0 : NavigationBar::kHeight;
    double bottom = toolbarHidden_ ? 0 : kToolbarHeight;
    // A view not yet sized leaves no room: never a negative height, which
    // the screens' flexible views would carry along once it grows.
    content_->setFrame({0, top, area.size.width, std::max(0.0, area.size.height - top - bottom)});
    for (auto& shown : content_->subviews()) shown->setFrame(content_->bounds());
}

bool NavigationController::performEscape() {
    ViewController* top = topViewController();
    return top && top->performEscape();
}

// A screen on top that holds a navigation stack of its own (a tab) goes
// back in that one first.
bool NavigationController::goBackALevel() {
    ViewController* top = topViewController();
    if (top && top->goBackALevel()) return true;
    // The bar is still null before the view is loaded. A press that counts comes back through the
    // callback given in show, which pops the top screen.
    return bar_ && !barHidden_ && bar_->pressBack();
}

bool NavigationController::onWindow() { return isViewLoaded() && view().window(); }

void NavigationController::show(ViewController* top) {
    // Walks a copy, because removing a view changes the list of subviews.
    for (auto& shown : std::vector<std::shared_ptr<View>>(content_->subviews())) shown->removeFromSuperview();
    std::string backTitle;
    // With a single screen the title stays empty, which tells the bar that nothing lies below.
    if (stack_.size() > 1) {
        ViewController& below = *stack_[stack_.size() - 2];
        auto& back = below.navigationItem().backBarButtonItem();
        backTitle = back ? back->title() : below.navigationItem().title();
        // An untitled screen below still needs some text, since an empty title would leave the bar
        // without a back button.
        if (backTitle.empty()) backTitle = "Back";
    }
    bar_->showItem(top ? &top->navigationItem() : nullptr, backTitle, [this] { popViewControllerAnimated(true); });
    toolbar_->setItems(top ? top->toolbarItems() : std::vector<std::shared_ptr<BarButtonItem>>{});
    if (top) {
        top->view().setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        content_->addSubview(top->viewPointer());
    }
    // Comes after the new view is added, so that the view gets the content's bounds as its frame.
    layoutContent();
}

void NavigationController::replaceStack(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    // Both tops are held by shared pointers, because the old one may have no other owner once the
    // stack is replaced and still has calls to receive.
    std::shared_ptr<ViewController> oldTop = stack_.empty() ? nullptr : stack_.back();
    std::shared_ptr<ViewController> newTop = controllers.empty() ? nullptr : controllers.back();
    // The order matters: former stacks let go first, then the old stack's parents are cleared, and
    // only then are the new ones set. A screen in both the old and the new list thus ends with
    // this controller as its parent.
    for (auto& controller : controllers) takeFromFormerStack(*controller);
    for (auto& controller : stack_) controller->setParentViewController(nullptr);
    auto leaving = std::move(stack_);
    stack_ = std::move(controllers);
    for (auto& controller : stack_) controller->setParentViewController(this);
    if (oldTop != newTop) contentSizeForViewInPopoverDidChange();
    if (!isViewLoaded()) return;
    // Loads the new screen's view before the handler hears of it.
    if (newTop) newTop->view();
    if (newTop && willShow_ && oldTop != newTop) willShow_(*this, *newTop);
    // Appearance calls need a window and a different top; the two handlers need only the loaded
    // view and a different top.
    bool appearing = onWindow() && oldTop != newTop;
    if (appearing && oldTop) {
        // The keys stop going to a field of a screen that leaves the window,
        // as they do for a closing sheet's.
        oldTop->view().endEditing(true);
        oldTop->viewWillDisappear(animated);
    }
    // Sized before it hears that it will appear, as the platform's stacks
    // do: what it lays out then (a table's rows, a grid's columns) is for
    // the room it shows in, not the screen's.
    if (appearing && newTop) newTop->view().setFrame(content_->bounds());
    if (appearing && newTop) newTop->viewWillAppear(animated);
    // Runs even when the top stays the same, since the screen below it, and with it the back
    // title, may have changed.
    show(newTop.get());
    auto didShow = [this, appearing, animated, oldTop, newTop] {
        if (appearing && oldTop) oldTop->viewDidDisappear(animated);
        if (appearing && newTop) newTop->viewDidAppear(animated);
        if (newTop && didShow_ && oldTop != newTop) didShow_(*this, *newTop);
    };
    // A slide's end needs the controller still there: only one shared-owned slides.
    if (!animated || !appearing || !oldTop || !newTop || weak_from_this().expired()) return didShow();
    // A new top that was already in the old stack means going back. From A, B, C to A, B the top B
    // is found, so it slides back; from A to A, B it isn't, so it slides forward.
    bool forward = std::find(leaving.begin(), leaving.end(), newTop) == leaving.end();
    slide(*oldTop, *newTop, forward, didShow);
}

// A screen is in one stack at a time, as with the platform's containers:
// joining this one, it leaves the stack it was in (no slide: that stack is
// not where the user looks).
void NavigationController::takeFromFormerStack(ViewController& controller) {
    // Gives null for a screen without a parent or with a parent of another kind; neither has a
    // stack to leave.
    auto* former = dynamic_cast<NavigationController*>(controller.parentViewController());
    if (!former || former == this) return;
    // Works on a copy, as replaceStack compares the new list with the former's untouched stack to
    // find its old top and clear the parents.
    auto kept = former->stack_;
    std::erase_if(kept, [&](const auto& entry) { return entry.get() == &controller; });
    former->replaceStack(std::move(kept), false);
}

// The new top comes in from the right (going forward) or the left (going
// back) while the old one leaves the other way; the old one's view goes
// when it is out of sight, unless it is the top again by then.
void NavigationController::slide(ViewController& oldTop, ViewController& newTop, bool forward,
                                 std::function<void()> done) {
    std::shared_ptr<View> outgoing = oldTop.viewPointer();
    // show has already taken this view out; it returns at the bottom, under the incoming one, for
    // the length of the slide.
    content_->insertSubview(outgoing, 0);
    outgoing->setFrame(content_->bounds());
    double width = content_->bounds().size.width;
    View& incoming = newTop.view();
    Point place = incoming.center();
    // With a width of 320 and a centre at 160, a forward slide brings the new view from 480 to 160
    // and sends the old one to -160. Going back mirrors this.
    incoming.setCenter({place.x + (forward ? width : -width), place.y});
    Animator::animate(
        Animator::kTransitionDuration,
        [&] {
            incoming.setCenter(place);
            outgoing->setCenter({place.x + (forward ? -width : width), place.y});
        },
        [self = weak_from_this(), outgoing, done = std::move(done)](bool) {
            // The controller may be gone when the slide ends. The old view is still removed then,
            // but done is skipped, because it uses the controller.
            auto navigation = std::static_pointer_cast<NavigationController>(self.lock());
            ViewController* top = navigation ? navigation->topViewController() : nullptr;
            if (!top || top->viewPointer() != outgoing) outgoing->removeFromSuperview();
            if (navigation) done();
        });
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    replaceStack(std::move(controllers), animated);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller) return;
    auto controllers = stack_;
    controllers.push_back(std::move(controller));
    replaceStack(std::move(controllers), animated);
}

void NavigationController::pushViewControllerStackSafe(std::shared_ptr<ViewController> controller, bool) {
    if (!controller) return;
    // Pushing B onto A, B, C first leaves A, C and then gives A, C, B. As B is out of the stack by
    // the second step, it slides in as a forward move.
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) {
        auto others = stack_;
        std::erase(others, controller);
        replaceStack(std::move(others), false);
    }
    pushViewController(std::move(controller), true);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    // The root screen is never popped; the caller gets null instead.
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    replaceStack({stack_.begin(), stack_.end() - 1}, animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(ViewController& controller,
                                                                                       bool animated) {
    auto kept = std::find_if(stack_.begin(), stack_.end(), [&](auto& entry) { return entry.get() == &controller; });
    if (kept == stack_.end()) return {};
    // Copied before the stack is replaced, because the iterator points into it. Popping to B in A,
    // B, C, D returns C, D; popping to the current top returns nothing and changes nothing.
    std::vector<std::shared_ptr<ViewController>> popped(kept + 1, stack_.end());
    if (!popped.empty()) replaceStack({stack_.begin(), kept + 1}, animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    // An empty stack has no front to refer to.
    if (stack_.empty()) return {};
    return popToViewController(*stack_.front(), animated);
}

void NavigationController::viewWillAppear(bool animated) {
    if (auto* top = topViewController()) top->viewWillAppear(animated);
}

void NavigationController::viewDidAppear(bool animated) {
    if (auto* top = topViewController()) top->viewDidAppear(animated);
}

void NavigationController::viewWillDisappear(bool animated) {
    if (auto* top = topViewController()) top->viewWillDisappear(animated);
}

void NavigationController::viewDidDisappear(bool animated) {
    if (auto* top = topViewController()) top->viewDidDisappear(animated);
}

void NavigationController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation,
                                                                      double duration) {
    // The content takes its new size first, so the top screen animates within the room it will
    // have.
    if (isViewLoaded()) layoutContent();
    if (auto* top = topViewController()) top->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

}  // namespace hv
