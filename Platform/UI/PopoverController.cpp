#include "PopoverController.h"

#include <algorithm>

#include "Animator.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "PopoverDismissCatcher.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

namespace hv {

namespace {

constexpr double kArrowGap = 12;

}  // namespace

PopoverController::PopoverController(std::shared_ptr<ViewController> content) : content_(std::move(content)) {}

PopoverController::~PopoverController() { dismissPopoverAnimated(false); }

void PopoverController::setPopoverContentSize(Size size) {
    contentSize_ = size;
    fitToContent(false);
}

Size PopoverController::shownSize() const {
    Size asked = content_ ? content_->contentSizeForViewInPopover() : Size{};
    return asked == Size{} ? contentSize_ : asked;
}

void PopoverController::fitToContent(bool animated) {
    if (!frame_ || !frame_->superview()) return;
    Rect placed = placement(anchor_, frame_->superview()->bounds(), directions_);
    if (placed == frame_->frame()) return;
    auto resize = [&] {
        frame_->setFrame(placed);
        content_->view().setFrame(frame_->bounds());
    };
    if (!animated) return resize();
    Animator::animate(Animator::kTransitionDuration, resize);
}

// The first allowed side where the content fits inside the window, in the
// platform's order; else the first allowed side, kept inside the window. A
// content larger than the window is cut to it, as the platform's popovers are.
Rect PopoverController::placement(const Rect& anchor, const Rect& area, unsigned directions) {
    const Size asked = shownSize();
    const Size size{std::min(asked.width, area.size.width), std::min(asked.height, area.size.height)};
    struct Side {
        PopoverArrowDirection arrow;
        Point origin;
    };
    const Side sides[] = {
        {PopoverArrowUp, {anchor.midX() - size.width / 2, anchor.maxY() + kArrowGap}},
        {PopoverArrowDown, {anchor.midX() - size.width / 2, anchor.minY() - kArrowGap - size.height}},
        {PopoverArrowLeft, {anchor.maxX() + kArrowGap, anchor.midY() - size.height / 2}},
        {PopoverArrowRight, {anchor.minX() - kArrowGap - size.width, anchor.midY() - size.height / 2}},
    };
    const Side* chosen = nullptr;
    for (const Side& side : sides) {
        if (!(directions & side.arrow)) continue;
        if (!chosen) chosen = &side;
        Rect frame{side.origin, size};
        if (frame.minX() >= area.minX() && frame.minY() >= area.minY() && frame.maxX() <= area.maxX() &&
            frame.maxY() <= area.maxY()) {
            chosen = &side;
            break;
        }
    }
    if (!chosen) chosen = &sides[0];
    arrow_ = chosen->arrow;
    Point origin = chosen->origin;
    origin.x = std::clamp(origin.x, area.minX(), std::max(area.minX(), area.maxX() - size.width));
    origin.y = std::clamp(origin.y, area.minY(), std::max(area.minY(), area.maxY() - size.height));
    return {origin, size};
}

void PopoverController::presentPopoverFromRect(const Rect& rect, View& inView, unsigned arrowDirections,
                                               bool animated) {
    Window* window = inView.window() ? inView.window() : Window::keyWindow();
    if (!window || !content_) return;
    dismissPopoverAnimated(false);
    catcher_ = std::make_shared<PopoverDismissCatcher>(window->bounds());
    catcher_->setAccessibilityLabel("PopoverDismiss");
    catcher_->setPassthroughViews(passthrough_);
    catcher_->addTarget(this, [this](Control&) {
        if (content_->isModalInPopover()) return;
        dismissPopoverAnimated(true);
        tellDidDismiss();
    }, TouchUpInside);
    anchor_ = inView.window() ? inView.convertRectTo(rect, window) : rect;
    directions_ = arrowDirections;
    frame_ = std::make_shared<View>(placement(anchor_, window->bounds(), directions_));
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
    sizeFollower_ = content_->followContentSizeForViewInPopover([this] { fitToContent(true); });
    if (!animated) return content_->viewDidAppear(false);
    // It fades in; it has appeared then, unless it went meanwhile.
    frame_->setAlpha(0);
    Animator::animate(Animator::kTransitionDuration, [frame = frame_.get()] { frame->setAlpha(1); },
                      [frame = std::weak_ptr<View>(frame_), content = content_](bool) {
                          auto shown = frame.lock();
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
    if (navigation && navigation->navigationBar().tintColor() == NavigationBar::defaultTintColor())
        navigation->navigationBar().setTintColor(frameColor());
}

void PopoverController::setPassthroughViews(std::vector<std::weak_ptr<View>> views) {
    passthrough_ = std::move(views);
    if (catcher_) catcher_->setPassthroughViews(passthrough_);
}

void PopoverController::dismissPopoverAnimated(bool animated) {
    if (!catcher_) return;
    auto catcher = std::move(catcher_);
    auto frame = std::move(frame_);
    sizeFollower_.reset();
    // The keys stop going to a field of a closing popover.
    content_->view().endEditing(true);
    content_->viewWillDisappear(animated);
    catcher->removeFromSuperview();
    // The frame fades out; the content leaves with it unless it is shown
    // again meanwhile.
    auto gone = [frame, content = content_, animated](bool) {
        frame->removeFromSuperview();
        if (content->view().superview() != frame.get()) return;
        content->view().removeFromSuperview();
        content->viewDidDisappear(animated);
    };
    if (!animated) return gone(true);
    frame->setUserInteractionEnabled(false);
    Animator::animate(Animator::kTransitionDuration, [&] { frame->setAlpha(0); }, gone);
}

void PopoverController::tellDidDismiss() {
    if (didDismiss_) didDismiss_(*this);
}

}  // namespace hv
