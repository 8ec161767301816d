/*
 * Makes a screen's view when it is first asked for, keeps its edit button and toolbar in step with
 * its state, and runs the modal screen it presents. The presenter owns both the modal screen and
 * the backdrop that holds its view on the window; the modal screen points back with a plain
 * pointer. That pointer is set before the presentation starts and cleared on dismissal, so a late
 * animation callback can tell whether the screen is still presented. Dismissal empties the
 * presenter's members before it calls out, which leaves the presenter free to present again.
 */
#include "ViewController.h"

#include "Animator.h"
#include "BarButtonItem.h"
#include "DrawableImage.h"
#include "InterfaceFile.h"
#include "ModalBackdrop.h"
#include "NavigationController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "View.h"
#include "Window.h"

namespace hv {

namespace {

constexpr Size kFormSheetSize{540, 620};
const Color kDimmed = Color::white(0, 0.4);

// Where a modal screen's view waits out of sight: just below the window.
Point belowTheWindow(const View& shown, const View& backdrop) {
    // The centre lies half the view's height past the bottom edge, so the top just touches it: a
    // 620 point sheet on a 1024 point backdrop gets 1334, and its top is at 1024.
    return {shown.center().x, backdrop.bounds().size.height + shown.bounds().size.height / 2};
}

Rect modalFrame(const Rect& area, ModalPresentationStyle style) {
    if (style != ModalPresentationStyle::FormSheet) return area;
    // Centred in the area: in 768 by 1024 the sheet's origin is 384 - 270 = 114 and 512 - 310 =
    // 202.
    return {area.size.width / 2 - kFormSheetSize.width / 2, area.size.height / 2 - kFormSheetSize.height / 2,
            kFormSheetSize.width, kFormSheetSize.height};
}

}  // namespace

std::shared_ptr<DrawableImage> TabBarItem::drawableImage() const {
    return image ? std::make_shared<DrawableImage>(image) : nullptr;
}

ViewController::ViewController(std::string interfaceFileName) : interfaceFileName_(std::move(interfaceFileName)) {}

ViewController::~ViewController() {
    if (modalBackdrop_) modalBackdrop_->removeFromSuperview();
}

View& ViewController::view() { return *viewPointer(); }

const std::shared_ptr<View>& ViewController::viewPointer() {
    if (!view_) {
        loadView();
        // An override of loadView, or a controller without an interface file, may leave no view;
        // callers still get one, because view() dereferences it.
        if (!view_) view_ = std::make_shared<View>(Screen::mainScreen().bounds());
        // Runs after view_ is set, so a viewDidLoad that calls view() gets this view instead of
        // loading again.
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() {
    if (!interfaceFileName_.empty()) {
        auto top = InterfaceFile::load(interfaceFileName_, *this);
        // A view set through the "view" outlet during the load wins over the file's top view.
        if (!view_) view_ = top;
    }
}

void ViewController::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    if (name == "view") {
        view_ = view;
    } else {
        InterfaceFile::reportUnknownOutlet(name);
    }
}

NavigationController* ViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller does not find itself.
    for (ViewController* container = parent_; container; container = container->parent_) {
        if (auto* navigation = dynamic_cast<NavigationController*>(container)) return navigation;
    }
    return nullptr;
}

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
    toolbarItems_ = std::move(items);
    NavigationController* navigation = navigationController();
    // A screen lower in the stack just stores its items; the toolbar belongs to the one on top.
    if (navigation && navigation->topViewController() == this) navigation->showToolbarItems(*this, animated);
}

void ViewController::setEditing(bool editing, bool) {
    editing_ = editing;
    showEditingOnButton();
}

const std::shared_ptr<BarButtonItem>& ViewController::editButtonItem() {
    if (!editButtonItem_) {
        // The action reads editing_ at each press and calls the virtual setEditing, so a
        // subclass's override runs too.
        editButtonItem_ = std::make_shared<BarButtonItem>("Edit", BarButtonItemStyle::Bordered, this,
                                                          [this](BarButtonItem&) { setEditing(!editing_, true); });
        // Editing may have begun before the button was first asked for; it then reads "Done" from
        // the start.
        showEditingOnButton();
    }
    return editButtonItem_;
}

void ViewController::showEditingOnButton() {
    if (!editButtonItem_) return;
    editButtonItem_->setTitle(editing_ ? "Done" : "Edit");
    editButtonItem_->setStyle(editing_ ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered);
}

bool ViewController::performEscape() {
    for (const auto& item : {navigationItem_.leftBarButtonItem(), navigationItem_.rightBarButtonItem()}) {
        // The left item is tried before the right one, and a disabled Cancel item does not count
        // as an escape.
        if (!item || !item->isCancelItem() || !item->isEnabled()) continue;
        item->trigger();
        return true;
    }
    return false;
}

void ViewController::setContentSizeForViewInPopover(Size size) {
    if (size == popoverSize_) return;
    popoverSize_ = size;
    contentSizeForViewInPopoverDidChange();
}

Registration ViewController::followContentSizeForViewInPopover(std::function<void()> changed) {
    return popoverSizeFollower_.install(std::move(changed));
}

void ViewController::contentSizeForViewInPopoverDidChange() {
    // Containers hear of it first, from the outermost inwards, since each passes it up before
    // running its own follower.
    if (parent_) parent_->contentSizeForViewInPopoverDidChange();
    // The follower may take itself off while it runs.
    if (auto follower = popoverSizeFollower_.get()) follower();
}

void ViewController::presentModalViewController(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller || modal_) return;
    // Reads view_ and not view(), so presenting does not load the presenter's own view as a side
    // effect.
    View* host = view_ && view_->window() ? view_->window() : Window::keyWindow();
    if (!host) return;
    modal_ = std::move(controller);
    // Set before the view is made below, so the screen's viewDidLoad can already find its
    // presenter.
    modal_->presenter_ = this;
    modalBackdrop_ = std::make_shared<ModalBackdrop>(host->bounds(), modal_);
    View& shown = modal_->view();
    shown.setFrame(modalFrame(host->bounds(), modal_->modalStyle_));
    // On the window before it hears it will appear, so that it can take the
    // keyboard then.
    modalBackdrop_->addSubview(modal_->viewPointer());
    host->addSubview(modalBackdrop_);
    followRotationsOfModal();
    modal_->viewWillAppear(animated);
    Color dim = modal_->modalStyle_ == ModalPresentationStyle::FormSheet ? kDimmed : Color::clear();
    if (!animated) {
        modalBackdrop_->setBackgroundColor(dim);
        modal_->viewDidAppear(false);
        return;
    }
    // It rises from below the window (or fades in) while the window dims;
    // it has appeared when it is in place, unless it went meanwhile.
    bool dissolves = modal_->transitionStyle_ == ModalTransitionStyle::CrossDissolve;
    // The final centre is noted before the view is moved out of sight, as the animation has to
    // bring it back there.
    Point place = shown.center();
    if (dissolves) {
        shown.setAlpha(0);
    } else {
        shown.setCenter(belowTheWindow(shown, *modalBackdrop_));
    }
    View& backdrop = *modalBackdrop_;
    Animator::animate(
        Animator::kTransitionDuration,
        [&] {
            shown.setCenter(place);
            shown.setAlpha(1);
            backdrop.setBackgroundColor(dim);
        },
        [weak = std::weak_ptr<ViewController>(modal_)](bool) {
            // The weak pointer covers a screen destroyed during the animation; a cleared
            // presenter_ covers one dismissed but still alive.
            auto presented = weak.lock();
            if (presented && presented->presenter_) presented->viewDidAppear(true);
        });
}

// A full-screen modal screen that agrees to the orientation turns with the
// screen: its backdrop takes the window's new size and the screen is told.
void ViewController::followRotationsOfModal() {
    modalRotation_ = NotificationCenter::defaultCenter().addObserver(
        this, Screen::kDidRotateNotification, nullptr, [this](const Notification&) {
            // This copy keeps the screen alive through the calls below, even if one of them
            // dismisses it.
            auto shown = modal_;
            InterfaceOrientation turned = Screen::mainScreen().orientation();
            if (!shown || !shown->shouldAutorotateToInterfaceOrientation(turned)) return;
            if (View* host = modalBackdrop_->superview()) modalBackdrop_->setFrame(host->bounds());
            bool fullScreen = shown->modalStyle_ != ModalPresentationStyle::FormSheet;
            if (fullScreen) shown->view().setFrame(modalBackdrop_->bounds());
            // Told after the frames are set, so a full-screen view already has its new size when
            // it lays itself out.
            shown->willAnimateRotationToInterfaceOrientation(turned, Screen::kRotationDuration);
        });
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
    // With A presenting B and B presenting C, a call on C goes to B and closes C, and so does a
    // call on B itself. With neither a modal screen nor a presenter nothing happens.
    if (!modal_) {
        if (presenter_) presenter_->dismissModalViewControllerAnimated(animated);
        return;
    }
    // Moving the members out leaves them null, so code called from here on may present a new
    // screen without being turned away.
    auto leaving = std::move(modal_);
    auto backdrop = std::move(modalBackdrop_);
    modalRotation_.reset();
    // The keys stop going to a field of a closing sheet.
    leaving->view().endEditing(true);
    leaving->viewWillDisappear(animated);
    // Cleared after viewWillDisappear, which can still ask for the presenter.
    leaving->presenter_ = nullptr;
    NotificationCenter::defaultCenter().post(kModalDismissedNotification, this);
    // Gone with its backdrop, unless it was presented again meanwhile.
    auto gone = [leaving, backdrop, animated](bool) {
        backdrop->removeFromSuperview();
        // Presenting again puts the view on another backdrop; taking it off or reporting it gone
        // would then hit the new presentation.
        if (leaving->view().superview() != backdrop.get()) return;
        leaving->view().removeFromSuperview();
        // A dissolve ends at alpha 0, which would leave the view invisible wherever it is shown
        // next.
        leaving->view().setAlpha(1);
        leaving->viewDidDisappear(animated);
    };
    if (!animated) return gone(true);
    // On its way out it takes no more touches.
    backdrop->setUserInteractionEnabled(false);
    View& shown = leaving->view();
    bool dissolves = leaving->transitionStyle_ == ModalTransitionStyle::CrossDissolve;
    Animator::animate(
        Animator::kTransitionDuration,
        [&] {
            if (dissolves) {
                shown.setAlpha(0);
            } else {
                shown.setCenter(belowTheWindow(shown, *backdrop));
            }
            backdrop->setBackgroundColor(Color::clear());
        },
        gone);
}

}  // namespace hv
