#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InterfaceFileOwner.h"
#include "NavigationItem.h"
#include "Platform/Foundation/HookSlot.h"
#include "Screen.h"

namespace hv {

class BarButtonItem;
class DrawableImage;
class Image;
class NavigationController;
class View;

// How a modal screen covers its presenter: the whole window, a sheet of
// 540 by 620 points in the middle over a dimmed window, or the whole window
// over its presenter's context (a screen showing nothing of its own leaves
// the window below in sight).
enum class ModalPresentationStyle { FullScreen, FormSheet, CurrentContext };
// How a modal screen comes and goes: rising from below, or fading in and out.
enum class ModalTransitionStyle { CoverVertical, CrossDissolve };

// What a tab container shows for a screen: its title and icon.
struct TabBarItem {
    std::string title;
    std::shared_ptr<const Image> image;
    int tag = 0;
    // The icon as a button shows it; nullptr without one.
    std::shared_ptr<DrawableImage> drawableImage() const;
};

// The platform's view controller: a view made on first use (from the
// interface file of its name, else a plain view), the appearance calls
// (containers send them to their children in order), its place in a
// container, its navigation and tab items, and the modal screen it
// presents. Main thread only.
class ViewController : public InterfaceFileOwner, public std::enable_shared_from_this<ViewController> {
public:
    explicit ViewController(std::string interfaceFileName = {});
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    View& view();
    const std::shared_ptr<View>& viewPointer();
    bool isViewLoaded() const { return view_ != nullptr; }
    const std::string& interfaceFileName() const { return interfaceFileName_; }

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
        return orientation == InterfaceOrientation::Portrait;
    }
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) {}
    InterfaceOrientation interfaceOrientation() const { return Screen::mainScreen().orientation(); }

    // The container holding this screen (not owned), set by the container.
    ViewController* parentViewController() const { return parent_; }
    void setParentViewController(ViewController* parent) { parent_ = parent; }
    // The nearest navigation controller among the containers.
    NavigationController* navigationController() const;
    NavigationItem& navigationItem() { return navigationItem_; }
    TabBarItem& tabBarItem() { return tabBarItem_; }
    const TabBarItem& tabBarItem() const { return tabBarItem_; }
    // What the navigation controller's toolbar shows while this screen is on top.
    const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
    void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated);
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }

    // Modal screens: shown over the window this screen is in (else the key
    // window); dismissing from the presented screen asks its presenter,
    // which then posts kModalDismissedNotification with itself as object.
    static constexpr const char* kModalDismissedNotification = "HovraModalViewControllerDismissed";
    ModalPresentationStyle modalPresentationStyle() const { return modalStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { modalStyle_ = style; }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { transitionStyle_ = style; }
    void presentModalViewController(std::shared_ptr<ViewController> controller, bool animated);
    void dismissModalViewControllerAnimated(bool animated);
    const std::shared_ptr<ViewController>& modalViewController() const { return modal_; }
    ViewController* presentingViewController() const { return presenter_; }

    // Escape on the screen in front (presented, or shown in a popover):
    // what its own Cancel, Skip Help or Done does; whether it had one. By
    // default the system Cancel item of its navigation bar is pressed; a
    // container asks the screen it shows.
    virtual bool performEscape();
    // Alt+Left (the mouse's back button) on the screen in front: back a
    // level as the back button of the navigation bar shown does; whether
    // it went. A container asks the screen it shows first.
    virtual bool goBackALevel() { return false; }

    // Editing mode; a screen extends setEditing to put its views in it
    // (calling this one). The edit button item toggles it and reads
    // "Edit" (bordered), or "Done" (done style) while editing.
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);
    const std::shared_ptr<BarButtonItem>& editButtonItem();

    // A screen modal in its popover keeps it open when the user touches
    // outside it; a container is as its shown screen asks.
    virtual bool isModalInPopover() const { return modalInPopover_; }
    void setModalInPopover(bool modal) { modalInPopover_ = modal; }

    // The size the screen asks for inside a popover; none (zero, the
    // default) leaves the popover at its own size.
    virtual Size contentSizeForViewInPopover() const { return popoverSize_; }
    void setContentSizeForViewInPopover(Size size);
    // The popover showing the screen follows its size: told after each
    // change of it (or of what a container shows in it). One follower at a
    // time; the token takes it off.
    [[nodiscard]] Registration followContentSizeForViewInPopover(std::function<void()> changed);

    // Outlets and actions of the interface file; "view" is the controller's view.
    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;
    Control::Action actionNamed(const std::string&) override { return {}; }
    std::weak_ptr<const void> watchedLife() override { return weak_from_this(); }

protected:
    void setView(std::shared_ptr<View> view) { view_ = std::move(view); }
    // Tells the containers above and the popover's follower that the size
    // in a popover may have changed.
    void contentSizeForViewInPopoverDidChange();

private:
    void followRotationsOfModal();
    // The edit button reads as the editing state says.
    void showEditingOnButton();
    std::string interfaceFileName_;
    std::shared_ptr<View> view_;
    ViewController* parent_ = nullptr;
    ViewController* presenter_ = nullptr;
    NavigationItem navigationItem_;
    TabBarItem tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
    bool editing_ = false;
    std::shared_ptr<BarButtonItem> editButtonItem_;
    bool modalInPopover_ = false;
    ModalPresentationStyle modalStyle_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    // While a modal screen shows, it hears the screen's rotations.
    Registration modalRotation_;
    std::shared_ptr<ViewController> modal_;
    std::shared_ptr<View> modalBackdrop_;
    Size popoverSize_;
    HookSlot<std::function<void()>> popoverSizeFollower_;
};

}  // namespace hv
