/*
 * Shows a view controller's view in a frame beside an anchor rectangle and takes it down again.
 * Presenting first dismisses what is shown, then builds a catcher, a frame and an arrow and adds
 * them to the window in that order, which puts the catcher beneath the other two. A non-null
 * catcher_ is what counts as shown. The anchor and allowed directions are stored, so a change of
 * content size can place the popover again without the original view.
 */
#include "PopoverController.h"


#include "Animator.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "PopoverArrowView.h"
#include "PopoverDismissCatcher.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

namespace hv {

namespace {

// How far a popover keeps from the window's edges and its bars.
constexpr double kWindowMargin = 10;

Rect usableArea(const Window& window) {
    const EdgeInsets& bars = window.barInsets();
    const Rect bounds = window.bounds();
    // A 1024 by 768 window with a 20 point top bar leaves 1024 by 748 at y = 20, and after the
    // margin 1004 by 728 at (10, 30).
    const Rect free{bounds.minX() + bars.left, bounds.minY() + bars.top, bounds.width() - bars.left - bars.right,
                    bounds.height() - bars.top - bars.bottom};
    return free.insetBy(kWindowMargin, kWindowMargin);
}

}  // namespace

PopoverController::PopoverController(std::shared_ptr<ViewController> content) : content_(std::move(content)) {}

// Without animation the views are removed before the destructor returns.
PopoverController::~PopoverController() { dismissPopoverAnimated(false); }

void PopoverController::setPopoverContentSize(Size size) {
    contentSize_ = size;
    fitToContent(false);
}

Size PopoverController::shownSize() const {
    Size asked = content_ ? content_->contentSizeForViewInPopover() : Size{};
    // A zero size means the content asks for none.
    return asked == Size{} ? contentSize_ : asked;
}

void PopoverController::fitToContent(bool animated) {
    // While nothing is shown there is nothing to place; a size set now is used by the next
    // presentation.
    if (!frame_ || !frame_->window()) return;
    PopoverPlacement placed = placement(*frame_->window());
    // An unchanged placement ends here, which spares a pointless animation.
    if (placed.frame == frame_->frame() && placed.arrowFrame == arrowView_->frame()) return;
    auto move = [&] {
        showAt(placed);
        content_->view().setFrame(frame_->bounds());
    };
    if (!animated) return move();
    Animator::animate(Animator::kTransitionDuration, move);
}

PopoverPlacement PopoverController::placement(const Window& window) const {
    return PopoverPlacement::place(anchor_, usableArea(window), shownSize(), directions_);
}

void PopoverController::showAt(const PopoverPlacement& placed) {
    arrow_ = placed.arrow;
    frame_->setFrame(placed.frame);
    arrowView_->setDirection(placed.arrow);
    arrowView_->setFrame(placed.arrowFrame);
    // Unknown means no side was chosen for an arrow, so it is hidden but still kept for a later
    // placement that has one.
    arrowView_->setHidden(placed.arrow == PopoverArrowUnknown);
}

void PopoverController::presentPopoverFromRect(const Rect& rect, View& inView, unsigned arrowDirections,
                                               bool animated) {
    // A view outside any window falls back to the key window, and its rectangle is then taken as
    // window coordinates.
    Window* window = inView.window() ? inView.window() : Window::keyWindow();
    if (!window || !content_) return;
    // Done at once, so that content still in the old frame has left it before joining the new one.
    // It follows the check above, so a call that cannot present leaves the shown popover alone.
    dismissPopoverAnimated(false);
    catcher_ = std::make_shared<PopoverDismissCatcher>(window->bounds(), content_);
    catcher_->setAccessibilityLabel("PopoverDismiss");
    catcher_->setPassthroughViews(passthrough_);
    catcher_->addTarget(this, [this](Control&) {
        // Modal content ignores the tap: the popover stays and the handler is not told.
        if (content_->isModalInPopover()) return;
        // Dismissing first means the handler already finds isPopoverVisible() false.
        dismissPopoverAnimated(true);
        tellDidDismiss();
    }, TouchUpInside);
    anchor_ = inView.window() ? inView.convertRectTo(rect, window) : rect;
    directions_ = arrowDirections;
    frame_ = std::make_shared<View>();
    arrowView_ = std::make_shared<PopoverArrowView>(PopoverArrowUp, frameColor());
    // Needs the anchor, directions, frame and arrow set above. The content's view then takes its
    // size from the placed frame.
    showAt(placement(*window));
    frame_->setBackgroundColor(frameColor());
    dressNavigationBar();
    frame_->setClipsToBounds(true);
    frame_->setAutoresizesSubviews(true);
    content_->view().setFrame(frame_->bounds());
    content_->viewWillAppear(true);
    frame_->addSubview(content_->viewPointer());
    // Siblings, so that touches in the content never reach the catcher.
    window->addSubview(catcher_);
    window->addSubview(frame_);
    window->addSubview(arrowView_);
    sizeFollower_ = content_->followContentSizeForViewInPopover([this] { fitToContent(true); });
    if (!animated) return content_->viewDidAppear(false);
    // It fades in; it has appeared then, unless it went meanwhile.
    frame_->setAlpha(0);
    arrowView_->setAlpha(0);
    Animator::animate(Animator::kTransitionDuration,
                      [frame = frame_.get(), arrow = arrowView_.get()] {
                          frame->setAlpha(1);
                          arrow->setAlpha(1);
                      },
                      [frame = std::weak_ptr<View>(frame_), content = content_](bool) {
                          auto shown = frame.lock();
                          // The content has appeared only if this very frame is still in a window
                          // and still holds it; content moved to another frame meanwhile is not
                          // told by this fade.
                          if (shown && shown->window() && content->view().superview() == shown.get())
                              content->viewDidAppear(true);
                      });
}

Color PopoverController::frameColor() {
    return Color::white(0.1);
}

// As the platform's popovers do, the bar of a navigation stack shown in a
// popover takes the popover's colour, unless it was given one of its own.
void PopoverController::dressNavigationBar() {
    auto* navigation = dynamic_cast<NavigationController*>(content_.get());
    // A bar explicitly given the default colour cannot be told from an untouched one, and is
    // recoloured too.
    if (navigation && navigation->navigationBar().tintColor() == NavigationBar::defaultTintColor())
        navigation->navigationBar().setTintColor(frameColor());
}

void PopoverController::setPassthroughViews(std::vector<std::weak_ptr<View>> views) {
    passthrough_ = std::move(views);
    // Also reaches a popover already on screen.
    if (catcher_) catcher_->setPassthroughViews(passthrough_);
}

void PopoverController::dismissPopoverAnimated(bool animated) {
    if (!catcher_) return;
    // Emptying the members before any callback runs makes a nested dismissal return at the check
    // above, and leaves them free for a new presentation while the old frame fades.
    auto catcher = std::move(catcher_);
    auto frame = std::move(frame_);
    auto arrow = std::move(arrowView_);
    sizeFollower_.reset();
    // The keys stop going to a field of a closing popover.
    content_->view().endEditing(true);
    content_->viewWillDisappear(animated);
    // The catcher goes at once, even when animated, so it takes no touches during the fade.
    catcher->removeFromSuperview();
    // The frame fades out; the content leaves with it unless it is shown
    // again meanwhile.
    auto gone = [frame, arrow, content = content_, animated](bool) {
        frame->removeFromSuperview();
        arrow->removeFromSuperview();
        // Content already shown in a new frame stays there and gets no viewDidDisappear from the
        // old one. The captured pointers keep the old views alive until this has run, even if the
        // controller is gone.
        if (content->view().superview() != frame.get()) return;
        content->view().removeFromSuperview();
        content->viewDidDisappear(animated);
    };
    if (!animated) return gone(true);
    // A fading popover must not react to touches.
    frame->setUserInteractionEnabled(false);
    arrow->setUserInteractionEnabled(false);
    Animator::animate(Animator::kTransitionDuration,
                      [&] {
                          frame->setAlpha(0);
                          arrow->setAlpha(0);
                      },
                      gone);
}

void PopoverController::tellDidDismiss() {
    if (didDismiss_) didDismiss_(*this);
}

}  // namespace hv
