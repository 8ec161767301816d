#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "FrameEvent.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/Foundation/Registration.h"
#include "ScrollMotion.h"
#include "ScrollViewDelegate.h"
#include "View.h"

namespace hv {

class PanGestureRecognizer;

// The platform's scroll view: its bounds' origin is the content offset,
// which rests between the content's edges (plus the inset). A drag moves
// the content with the finger (its pan gesture recogniser takes the touch
// from a control it began on once it has moved a few points), stretched
// half as far beyond an edge; let go, the content glides on, slowing on
// Clock::shared(), and bounces back at an edge. A touch on gliding content
// stops it. The wheel moves it within the edges. Out of any window, where
// nothing shows it, a motion is at its end at once. The delegate hears of
// it all while it exists. Main thread only.
class ScrollView : public View {
public:
    // How long an animated scroll takes.
    static constexpr double kScrollAnimationDuration = 0.3;

    explicit ScrollView(const Rect& frame = {});
    std::string className() const override { return "ScrollView"; }

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    // Where the content shows from. The bounds' origin, where it is drawn
    // from, is that offset on the window's whole pixels, so that a scroll
    // moves the pixels that stay in view whole (View::scrollBoundsTo).
    Point contentOffset() const { return offset_; }
    // Kept between the edges; animated, it eases there.
    void setContentOffset(Point offset, bool animated = false);
    const EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset);
    // Hears each change of the content inset (after it is made), as a
    // key-value observer of the inset would. One observer at a time; the
    // token takes it off.
    [[nodiscard]] Registration observeContentInset(std::function<void(ScrollView&)> observer);
    // Moves from the offset shown now (also in the middle of another
    // motion) to the offset over the duration along the curve; the delegate
    // hears each step as a scroll.
    void animateContentOffset(Point offset, double duration, AnimationCurve curve);
    // Scrolls as little as needed for the rectangle (content coordinates) to show.
    void scrollRectToVisible(const Rect& rect, bool animated = false);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    // Drags up and down even when the content is no taller than the view
    // (pulled down beyond its top, it bounces back).
    void setAlwaysBounceVertical(bool bounces) { alwaysBounceVertical_ = bounces; }
    // A drag no finger makes (the wheel or a touchpad pulling beyond the
    // top): the content moves down by dy points, told as a drag that began;
    // endPull ends that drag as a finger lifted still would.
    void pull(double dy);
    void endPull();
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    // A paging view comes to rest on a multiple of its width: let go, it
    // glides to the next page in the direction of the throw (or back to the
    // nearest one), and its delegate hears scrollViewDidEndDecelerating.
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool paging) { pagingEnabled_ = paging; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }
    // What a tap on the status bar (Home, over the list) asks: with
    // scrollsToTop, and when the delegate agrees, it scrolls to the top,
    // animated; whether it does.
    bool scrollToTop();
    // Whether the content is taller than the view shows (with the insets).
    bool scrollsVertically() const { return highestOffset().y > lowestOffset().y; }
    // Page Down and Page Up: the content moves by pages (the view's height
    // less a tenth, which stays in sight, as in GTK's lists), animated,
    // within its edges; a page asked while a move runs goes on from where
    // that one would rest. Whether it moves.
    static constexpr double kPageShare = 0.9;
    bool scrollByPages(int pages);

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    PanGestureRecognizer& panGestureRecognizer() const { return *pan_; }
    bool isDragging() const { return dragging_; }
    // Gliding or bouncing back after a drag.
    bool isDecelerating() const { return motion_ == Motion::Decelerating; }

    View* hitTest(Point point) override;
    // A wheel's steps glide to where they lead within the edges, over
    // kWheelGlide as GTK's lists do, each step going on from where the
    // last one would rest; a touchpad's fine moves are followed at once.
    static constexpr double kWheelGlide = 0.2;
    bool scrollWheel(double dx, double dy, WheelInput input = WheelInput::Smooth) override;
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    // Out of its window, a motion under way is at its end at once.
    void didMoveToWindow() override;

protected:
    // Told of every change of the offset, before the delegate hears of it.
    virtual void contentOffsetDidChange() {}

private:
    enum class Motion { None, Decelerating, Animating, ToTop, Wheel };
    Point lowestOffset() const;
    Point highestOffset() const;
    Point clamped(Point offset) const;
    // A finger's offset as shown (beyond an edge, half as far), and back.
    Point stretched(Point offset, double factor) const;
    bool canDrag();
    void moveTo(Point offset);
    // The offset on the window's whole pixels (as asked, out of any window).
    Point drawnOrigin(Point offset) const;
    void panned();
    void endDrag(Point velocity);
    // Where the content glides or bounces to when let go at the velocity.
    std::pair<ScrollMotion, ScrollMotion> motionsAfterRelease(Point velocity) const;
    double pageRestingOffset(double velocity) const;
    void animateTo(Point offset, Motion kind);
    void startMotion(const ScrollMotion& x, const ScrollMotion& y, Motion kind);
    void motionFrame();
    void endMotionAtOnce();
    void stopMotion();
    void finishMotion();
    void tell(const std::function<void(ScrollViewDelegate&)>& call);

    Size contentSize_;
    Point offset_;
    EdgeInsets contentInset_;
    bool alwaysBounceVertical_ = false;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool pagingEnabled_ = false;
    bool scrollsToTop_ = true;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    HookSlot<std::function<void(ScrollView&)>> insetObserver_;
    bool dragging_ = false;
    Point dragStart_;
    Motion motion_ = Motion::None;
    ScrollMotion motionX_;
    ScrollMotion motionY_;
    double motionStart_ = 0;
    // Each step of a motion is taken at a frame, where it is shown.
    FrameEvent nextStep_;
    // While the content moves by itself, drivers and scripts wait for it.
    Registration busy_;
};

}  // namespace hv
