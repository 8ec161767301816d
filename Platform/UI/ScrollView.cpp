/*
 * Turns drags, wheel steps, page requests and direct calls into one content offset, and tells a
 * delegate of the moves. The offset changes in moveTo, whether a finger, a wheel or a frame of a
 * motion asks for it. One motion runs at a time: startMotion replaces the last, motionFrame
 * samples it frame by frame, and finishMotion ends it and reports it by kind. While dragging_ is
 * set or motion_ is not None, changed edges do not pull the offset in at once. Delegate calls may
 * start another motion or release the view, so the order of state changes around them matters.
 */
#include "ScrollView.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "Animator.h"
#include "PanGestureRecognizer.h"
#include "Platform/Foundation/Clock.h"
#include "Window.h"

namespace hv {

namespace {

// How far the content follows a finger beyond its edges.
constexpr double kStretch = 0.5;
// At most this share of the visible size is overshot at an edge.
constexpr double kScrollViewOvershootShare = 0.25;

double now() { return Clock::shared().now(); }

// The part of the value beyond the range, times the factor.
double band(double value, double low, double high, double factor) {
    // With a low edge of 0, the factor 0.5 turns -40 into -20, and the factor 2 turns -20 back
    // into -40, so the reciprocal undoes a stretch.
    if (value < low) return low - (low - value) * factor;
    if (value > high) return high + (value - high) * factor;
    return value;
}

}  // namespace

// The callbacks capture this without owning it, so neither the recogniser nor the frame event
// keeps the view alive.
ScrollView::ScrollView(const Rect& frame)
    : View(frame), pan_(std::make_shared<PanGestureRecognizer>()), nextStep_([this] { motionFrame(); }) {
    setClipsToBounds(true);
    pan_->addTarget([this](GestureRecognizer&) { panned(); });
    pan_->setShouldBegin([this](GestureRecognizer&) { return canDrag(); });
    addGestureRecognizer(pan_);
}

// Smaller content pulls a resting offset back inside the new edges. During a drag or a motion the
// offset is left alone: finishMotion clamps it later, and a release works out its rest from the
// edges of that moment.
void ScrollView::setContentSize(Size size) {
    contentSize_ = size;
    // A list that grows while it glides keeps gliding.
    if (!dragging_ && motion_ == Motion::None) moveTo(clamped(contentOffset()));
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
    // Compared before the assignment, so that setting the same inset again does not reach the
    // observer.
    bool changed = inset != contentInset_;
    contentInset_ = inset;
    if (!dragging_ && motion_ == Motion::None) moveTo(clamped(contentOffset()));
    // The observer may set the inset again, or take itself off, while it runs.
    if (auto observer = changed ? insetObserver_.get() : nullptr) observer(*this);
}

Registration ScrollView::observeContentInset(std::function<void(ScrollView&)> observer) {
    return insetObserver_.install(std::move(observer));
}

// Besides the pan, scrollWheel and scrollByPages obey this flag; setContentOffset,
// scrollRectToVisible and animateContentOffset still move the content.
void ScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

Point ScrollView::lowestOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::highestOffset() const {
    Size visible = bounds().size;
    // The low edge is the floor, so high is not below low, as std::clamp requires. Content 1000
    // tall with a bottom inset of 20 in a view 400 tall gives 620; content 100 tall without insets
    // gives 0, not -300.
    return {std::max(-contentInset_.left, contentSize_.width + contentInset_.right - visible.width),
            std::max(-contentInset_.top, contentSize_.height + contentInset_.bottom - visible.height)};
}

Point ScrollView::clamped(Point offset) const {
    Point low = lowestOffset(), high = highestOffset();
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

Point ScrollView::stretched(Point offset, double factor) const {
    Point low = lowestOffset(), high = highestOffset();
    // Without bouncing, a drag stops dead at the edge, whichever factor is passed.
    if (!bounces_) return clamped(offset);
    // Along an axis without room the content stays put.
    return {low.x == high.x ? low.x : band(offset.x, low.x, high.x, factor),
            low.y == high.y && !alwaysBounceVertical_ ? low.y : band(offset.y, low.y, high.y, factor)};
}

// A drag becomes a scroll only along an axis the content can move on, so a
// slider across a list still slides.
bool ScrollView::canDrag() {
    Point moved = pan_->translationInView(this);
    Point low = lowestOffset(), high = highestOffset();
    // The larger movement picks the axis, and a tie counts as vertical. The always-bounce flag
    // belongs to the vertical case alone.
    return std::fabs(moved.x) > std::fabs(moved.y) ? high.x > low.x : high.y > low.y || alwaysBounceVertical_;
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    if (animated) return animateTo(clamped(offset), Motion::Animating);
    // A motion left running would overwrite this offset at its next frame.
    stopMotion();
    moveTo(clamped(offset));
}

// Stores the exact offset and rounds only the drawn origin, so that small steps add up instead of
// being lost. The hook and the delegate come last, when contentOffset() already gives the new
// value; an unchanged offset is told to nobody.
void ScrollView::moveTo(Point offset) {
    if (offset == offset_) return;
    offset_ = offset;
    scrollBoundsTo(drawnOrigin(offset));
    contentOffsetDidChange();
    tell([this](ScrollViewDelegate& d) { d.scrollViewDidScroll(*this); });
}

Point ScrollView::drawnOrigin(Point offset) const {
    Window* host = window();
    if (!host) return offset;
    double scale = host->pixelScale();
    // At a scale of 2, an offset of 10.3 is 20.6 pixels, rounded to 21 and drawn from 10.5.
    return {std::round(offset.x * scale) / scale, std::round(offset.y * scale) / scale};
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Rect visible{offset_, bounds().size};
    Point offset = visible.origin;
    // The near edge is tested last, so a rectangle larger than the view shows its start. With 0 to
    // 400 visible, one from 350 to 450 gives 50; one from 100 to 700 gives 300 first and then 100.
    if (rect.maxX() > visible.maxX()) offset.x = rect.maxX() - visible.width();
    if (rect.minX() < offset.x) offset.x = rect.minX();
    if (rect.maxY() > visible.maxY()) offset.y = rect.maxY() - visible.height();
    if (rect.minY() < offset.y) offset.y = rect.minY();
    setContentOffset(offset, animated);
}

bool ScrollView::scrollToTop() {
    if (!scrollsToTop_) return false;
    auto keep = weak_from_this().lock();
    // Without a delegate the answer stays yes.
    bool agreed = true;
    tell([&](ScrollViewDelegate& d) { agreed = d.scrollViewShouldScrollToTop(*this); });
    if (agreed) animateTo({contentOffset().x, lowestOffset().y}, Motion::ToTop);
    return agreed;
}

bool ScrollView::scrollByPages(int pages) {
    if (!scrollEnabled_ || dragging_) return false;
    auto keep = weak_from_this().lock();
    bool moving = motion_ == Motion::Animating || motion_ == Motion::ToTop || motion_ == Motion::Wheel;
    // Counts from the resting place of a programmed or wheel motion, so quick presses add up: in a
    // view 400 tall a page is 360, and a second press on the way from 0 to 360 aims at 720. A
    // glide after a drag is counted from where it is now.
    double from = moving ? motionY_.rest() : contentOffset().y;
    Point target = clamped({contentOffset().x, from + pages * kPageShare * bounds().height()});
    // At an edge the clamped target equals the start, and the caller learns that nothing moves.
    if (target.y == from) return false;
    animateTo(target, Motion::Animating);
    return true;
}

void ScrollView::tell(const std::function<void(ScrollViewDelegate&)>& call) {
    // The lock keeps the delegate alive through the call, and one that is already gone is skipped.
    if (auto delegate = delegate_.lock()) call(*delegate);
}

View* ScrollView::hitTest(Point point) {
    // The base class still decides whether the point hits at all. Taking the touch here lets
    // touchesBegan stop the glide.
    View* hit = View::hitTest(point);
    // The touch that stops gliding content is not for what it glides under.
    return hit && isDecelerating() ? this : hit;
}

bool ScrollView::scrollWheel(double dx, double dy, WheelInput input) {
    if (!scrollEnabled_) return false;
    auto keep = weak_from_this().lock();
    if (input == WheelInput::Smooth) {
        // This also stops a wheel glide that is still running.
        setContentOffset({contentOffset().x + dx, contentOffset().y + dy});
        return true;
    }
    bool wheeling = motion_ == Motion::Wheel;
    // Steps add to the resting place, but the motion starts from the offset shown, so nothing
    // jumps. A second step of 50 that comes at offset 20 of a glide from 0 to 50 aims at 100, not
    // 70.
    Point from = wheeling ? Point{motionX_.rest(), motionY_.rest()} : contentOffset();
    Point to = clamped({from.x + dx, from.y + dy}), now = contentOffset();
    startMotion(ScrollMotion::eased(now.x, to.x, kWheelGlide, AnimationCurve::EaseOut),
                ScrollMotion::eased(now.y, to.y, kWheelGlide, AnimationCurve::EaseOut), Motion::Wheel);
    return true;
}

// The first call stops any motion and announces the drag; later calls just move. The offset is
// neither clamped nor stretched here: at 0, pull(30) shows -30.
void ScrollView::pull(double dy) {
    auto keep = weak_from_this().lock();
    if (!dragging_) {
        stopMotion();
        dragging_ = true;
        tell([this](ScrollViewDelegate& d) { d.scrollViewWillBeginDragging(*this); });
    }
    moveTo({contentOffset().x, contentOffset().y - dy});
}

void ScrollView::endPull() {
    auto keep = weak_from_this().lock();
    // Without a drag under way there is nothing to end, so a stray call does nothing.
    if (dragging_) endDrag({});
}

void ScrollView::touchesBegan(const TouchList&) {
    if (isDecelerating()) stopMotion();
}

// The content moves with the pan, not with the touch itself.
void ScrollView::touchesMoved(const TouchList&) {}

// Content caught beyond an edge, and let go without a drag, bounces back.
void ScrollView::touchesEnded(const TouchList&) {
    // Content stopped in the middle of its bounce by touchesBegan would otherwise stay beyond the
    // edge.
    if (clamped(contentOffset()) == contentOffset()) return;
    auto keep = weak_from_this().lock();
    endDrag({});
}

void ScrollView::panned() {
    // The delegate may let go of this view.
    auto keep = weak_from_this().lock();
    switch (pan_->state()) {
        case GestureState::Began:
            stopMotion();
            dragging_ = true;
            // Turns the shown offset back into finger travel, so that catching content beyond an
            // edge causes no jump. Shown at -20, the drag starts from -40; a finger 10 further
            // down gives -50, shown as -25.
            dragStart_ = stretched(contentOffset(), 1 / kStretch);
            tell([this](ScrollViewDelegate& d) { d.scrollViewWillBeginDragging(*this); });
            // The finger has already travelled when the pan begins, and that distance is applied
            // at once.
            [[fallthrough]];
        case GestureState::Changed: {
            Point moved = pan_->translationInView(this);
            moveTo(stretched({dragStart_.x - moved.x, dragStart_.y - moved.y}, kStretch));
            break;
        }
        case GestureState::Ended: {
            Point velocity = pan_->velocityInView(this);
            // The offset falls as the finger moves down or right, hence the changed sign.
            endDrag({-velocity.x, -velocity.y});
            break;
        }
        case GestureState::Cancelled: endDrag({}); break;
        default: break;
    }
}

void ScrollView::endDrag(Point velocity) {
    // Cleared before the delegate hears, so isDragging() is already false there. From touchesEnded
    // there may have been no drag, and then no end of one is told.
    bool wasDragging = std::exchange(dragging_, false);
    Point offset = contentOffset();
    Size visible = bounds().size;
    // An empty width would make pageRestingOffset divide by zero.
    if (pagingEnabled_ && visible.width > 0) {
        double page = pageRestingOffset(velocity.x);
        // Content resting exactly on a page still has to move if it hangs beyond its top or bottom
        // edge.
        bool moves = page != offset.x || clamped(offset).y != offset.y;
        if (wasDragging) tell([&](ScrollViewDelegate& d) { d.scrollViewDidEndDragging(*this, moves); });
        if (!moves) return;
        tell([this](ScrollViewDelegate& d) { d.scrollViewWillBeginDecelerating(*this); });
        return startMotion(ScrollMotion::eased(offset.x, page, kScrollAnimationDuration, AnimationCurve::EaseOut),
                           ScrollMotion::eased(offset.y, clamped(offset).y, kScrollAnimationDuration,
                                               AnimationCurve::EaseOut),
                           Motion::Decelerating);
    }
    auto [x, y] = motionsAfterRelease(velocity);
    bool decelerates = x.duration() > 0 || y.duration() > 0;
    if (wasDragging) tell([&](ScrollViewDelegate& d) { d.scrollViewDidEndDragging(*this, decelerates); });
    // The delegate may have moved the edges the content comes to rest
    // within, as a header that opens its inset when let go does.
    std::tie(x, y) = motionsAfterRelease(velocity);
    if (x.duration() <= 0 && y.duration() <= 0) return;
    tell([this](ScrollViewDelegate& d) { d.scrollViewWillBeginDecelerating(*this); });
    startMotion(x, y, Motion::Decelerating);
}

std::pair<ScrollMotion, ScrollMotion> ScrollView::motionsAfterRelease(Point velocity) const {
    Point offset = contentOffset(), low = lowestOffset(), high = highestOffset();
    Size visible = bounds().size;
    return {ScrollMotion::afterRelease(offset.x, velocity.x, low.x, high.x, bounces_,
                                       visible.width * kScrollViewOvershootShare),
            ScrollMotion::afterRelease(offset.y, velocity.y, low.y, high.y, bounces_,
                                       visible.height * kScrollViewOvershootShare)};
}

// The page the content was on, or its neighbour in the direction of a
// throw; within the content.
double ScrollView::pageRestingOffset(double velocity) const {
    constexpr double kThrow = 1;
    double width = bounds().width(), x = contentOffset().x;
    // In a view 320 wide at offset 400, the page is 1.25: a throw forwards rests at 640, one
    // backwards at 320, and a slow release at the nearest, 320.
    double page = velocity > kThrow ? std::ceil(x / width) : velocity < -kThrow ? std::floor(x / width)
                                                                                 : std::round(x / width);
    return std::clamp(page * width, lowestOffset().x, highestOffset().x);
}

void ScrollView::animateContentOffset(Point offset, double duration, AnimationCurve curve) {
    Point from = contentOffset(), to = clamped(offset);
    startMotion(ScrollMotion::eased(from.x, to.x, duration, curve), ScrollMotion::eased(from.y, to.y, duration, curve),
                Motion::Animating);
    // startMotion does not start a motion without duration, so the jump is made here.
    if (motion_ == Motion::None) moveTo(to);
}

void ScrollView::animateTo(Point offset, Motion kind) {
    Point from = contentOffset();
    startMotion(ScrollMotion::eased(from.x, offset.x, kScrollAnimationDuration, AnimationCurve::EaseInOut),
                ScrollMotion::eased(from.y, offset.y, kScrollAnimationDuration, AnimationCurve::EaseInOut), kind);
}

// Once the old motion is stopped, two empty durations leave motion_ at None, which
// animateContentOffset relies on. The fields are set before the window is checked because
// endMotionAtOnce reads them.
void ScrollView::startMotion(const ScrollMotion& x, const ScrollMotion& y, Motion kind) {
    stopMotion();
    if (x.duration() <= 0 && y.duration() <= 0) return;
    motionX_ = x, motionY_ = y, motion_ = kind;
    motionStart_ = now();
    if (!window()) return endMotionAtOnce();
    // Held until stopMotion resets it, so whatever ends a motion must go through there.
    busy_ = Animator::shared().keepBusy();
    nextStep_.schedule();
}

// No window shows the way, as for the views' own animations: the content
// is where the motion ends.
void ScrollView::endMotionAtOnce() {
    double end = std::max(motionX_.duration(), motionY_.duration());
    moveTo({motionX_.positionAt(end), motionY_.positionAt(end)});
    finishMotion();
}

void ScrollView::didMoveToWindow() {
    if (!window() && motion_ != Motion::None) endMotionAtOnce();
}

void ScrollView::motionFrame() {
    auto keep = weak_from_this().lock();
    Motion kind = motion_;
    // At the animations' speed: a quicker run glides as far, sooner.
    double start = motionStart_, elapsed = (now() - start) * Animator::shared().speed();
    moveTo({motionX_.positionAt(elapsed), motionY_.positionAt(elapsed)});
    // The delegate may have stopped it, or started another.
    if (motion_ != kind || motionStart_ != start) return;
    if (elapsed >= std::max(motionX_.duration(), motionY_.duration())) return finishMotion();
    nextStep_.schedule();
}

// Leaves the offset where it is and tells nobody; finishMotion does the telling.
void ScrollView::stopMotion() {
    motion_ = Motion::None;
    nextStep_.cancel();
    busy_.reset();
}

void ScrollView::finishMotion() {
    // Read before stopMotion clears it. The motion is stopped before the delegate hears, so one
    // started from the callback is not cancelled here. A wheel glide ends without a call of its
    // own.
    Motion kind = motion_;
    stopMotion();
    // The content may have shrunk on the way.
    moveTo(clamped(contentOffset()));
    if (kind == Motion::Decelerating) tell([this](ScrollViewDelegate& d) { d.scrollViewDidEndDecelerating(*this); });
    if (kind == Motion::Animating) tell([this](ScrollViewDelegate& d) { d.scrollViewDidEndScrollingAnimation(*this); });
    if (kind == Motion::ToTop) tell([this](ScrollViewDelegate& d) { d.scrollViewDidScrollToTop(*this); });
}

}  // namespace hv
