#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ViewController.h"

namespace hv {

class NavigationBar;
class Toolbar;

// The platform's navigation controller: a stack of screens, the top one
// shown under a bar with its title and items, a back button popping it.
// Screens get their appearance calls while the stack is on a window; the
// controller passes its own to the top screen. Animated changes slide the
// screens sideways; the new top has appeared (and the old one disappeared)
// when the slide ends; a field the old top was editing ends its editing as
// it goes. A screen is in one stack at a time: joining one, it leaves the
// stack it was in. Main thread only.
class NavigationController : public ViewController {
public:
    using DidShow = std::function<void(NavigationController&, ViewController&)>;
    using WillShow = DidShow;

    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    ~NavigationController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // A screen already in the stack leaves its place first (without
    // animation), so the stack never holds it twice; the push itself is
    // always animated, whatever the flag.
    void pushViewControllerStackSafe(std::shared_ptr<ViewController> controller, bool animated);
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    // The screens above the given one go (nothing happens when it is not
    // in the stack); returns them, bottom first.
    std::vector<std::shared_ptr<ViewController>> popToViewController(ViewController& controller, bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);

    NavigationBar& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);
    // A bar at the bottom, under the content, showing the top screen's
    // toolbar items; hidden until asked for.
    static constexpr double kToolbarHeight = 44;
    Toolbar& toolbar();
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated);
    // Called by a screen whose toolbar items changed while it is on top.
    void showToolbarItems(ViewController& top, bool animated);
    // The top screen's size in a popover with the heights of the bar and
    // the toolbar while they show, else the controller's own.
    Size contentSizeForViewInPopover() const override;
    // The top screen's, or the controller's own.
    bool isModalInPopover() const override;
    // The top screen's answers; back is then the bar's back button.
    bool performEscape() override;
    bool goBackALevel() override;
    // Told after each change of the top screen (the platform's delegate).
    void setDidShowHandler(DidShow handler) { didShow_ = std::move(handler); }
    // Told before a new top screen is shown (the platform's delegate).
    void setWillShowHandler(WillShow handler) { willShow_ = std::move(handler); }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;

private:
    // Replaces the stack, moving the shown view and sending the appearance
    // calls when the top screen changes.
    void replaceStack(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    void takeFromFormerStack(ViewController& controller);
    void show(ViewController* top);
    void slide(ViewController& oldTop, ViewController& newTop, bool forward, std::function<void()> done);
    void layoutContent();
    bool onWindow();

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<View> content_;
    std::shared_ptr<Toolbar> toolbar_;
    bool barHidden_ = false;
    bool toolbarHidden_ = true;
    DidShow didShow_;
    WillShow willShow_;
};

}  // namespace hv
