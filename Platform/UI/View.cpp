/*
 * Keeps a tree of views with their geometry, drawing state and animations. Setters change the
 * model value at once and hand the value shown until then to the animator; the presentation
 * getters ask the animation what shows now. Repaints go to the root, which gathers the dirty
 * region and the pixel moves for the whole tree. Layout marks climb to the root as well, and
 * layoutIfNeeded() follows them down. A change of extent climbs too, dropping subview indexes on
 * its way, and stops at a view that clips.
 */
#include "View.h"

#include <algorithm>

#include "Animator.h"
#include "GestureRecognizer.h"
#include "Platform/Foundation/Clock.h"
#include "SubviewIndex.h"
#include "TextField.h"
#include "TextView.h"
#include "Window.h"

namespace hv {

namespace {

double now() { return Clock::shared().now(); }

// A view with this many subviews finds those a repaint meets through an index.
constexpr size_t kIndexedSubviews = 32;

// The new position and length of a view along one axis when its superview's
// length goes from oldLength to newLength: the flexible parts share the change
// in proportion to their sizes.
void resizeAxis(double& origin, double& length, double oldLength, double newLength, bool flexibleLead,
                bool flexibleSize, bool flexibleTrail) {
    double lead = origin, trail = oldLength - origin - length;
    // Example: lead 20, length 60 and trail 20 in a superview growing from 100 to 200, with lead
    // and length flexible: flexible is 80 and the change 100, so the lead gains 25 and the length
    // 75. That gives 45 and 135, and the trail is still 20.
    double flexible = (flexibleLead ? lead : 0) + (flexibleSize ? length : 0) + (flexibleTrail ? trail : 0);
    int parts = int(flexibleLead) + int(flexibleSize) + int(flexibleTrail);
    if (parts == 0) return;
    double delta = newLength - oldLength;
    auto share = [&](bool flexibleHere, double size) {
        if (!flexibleHere) return 0.0;
        // Flexible parts of no size give no proportion to go by, so they split the change evenly:
        // a flexible lead and trail of 0 in a superview growing by 10 move the view by 5.
        return flexible > 0 ? delta * size / flexible : delta / parts;
    };
    double leadChange = share(flexibleLead, lead), sizeChange = share(flexibleSize, length);
    origin += leadChange;
    // A superview shrunk below its subview's fixed margins leaves it no
    // size, never a negative one, which would turn its frame upside down.
    length = std::max(0.0, length + sizeChange);
}

}  // namespace

View::View(const Rect& frame) : bounds_({0, 0}, frame.size), center_{frame.midX(), frame.midY()} {}

View::~View() {
    // A subview held elsewhere outlives this view, and its plain pointer to the superview must
    // not.
    for (auto& view : subviews_) view->superview_ = nullptr;
    // A gesture under way may keep a recogniser longer than its view.
    for (auto& recognizer : recognizers_) recognizer->setView(nullptr);
}

// Derived, not stored: setFrame() writes the centre and the size of the bounds, so under a
// transform the frame read back may differ from the one set.
Rect View::frame() const { return applyToRect(modelToSuperview(), bounds_); }

void View::setFrame(const Rect& frame) {
    // Invalidated here and again at the end, since both the place left and the place taken must be
    // repainted.
    invalidateFrame();
    // Read before center_ changes, because the shown value is worked out from the model value and
    // the animator needs the one from before.
    Point oldCenter = presentationCenter();
    Point oldModel = center_;
    center_ = {frame.midX(), frame.midY()};
    Animator::shared().record(*this, animations_.center, oldCenter, oldModel);
    setBoundsSize(frame.size);
    extentChanged();
    invalidateFrame();
}

void View::setBounds(const Rect& bounds) {
    bool moved = bounds_.origin != bounds.origin;
    bounds_.origin = bounds.origin;
    setBoundsSize(bounds.size);
    // The subviews it draws unclipped move with its origin.
    if (moved && !clipsToBounds_) extentChanged();
    setNeedsDisplay();
}

void View::setBoundsSize(Size size) {
    Size oldSize = bounds_.size;
    Size shown = presentationSize();
    bounds_.size = size;
    // Recorded ahead of the return below, so the animator hears even of an unchanged size; layout
    // and autoresizing follow only a real change.
    Animator::shared().record(*this, animations_.size, shown, oldSize);
    if (oldSize == size) return;
    extentChanged();
    setNeedsLayout();
    if (autoresizesSubviews_) resizeSubviews(oldSize);
}

void View::setCenter(Point center) {
    invalidateFrame();
    Point shown = presentationCenter();
    Point oldModel = center_;
    center_ = center;
    Animator::shared().record(*this, animations_.center, shown, oldModel);
    extentChanged();
    invalidateFrame();
}

void View::setTransform(const AffineTransform& transform) {
    invalidateFrame();
    AffineTransform shown = presentationTransform();
    AffineTransform oldModel = transform_;
    transform_ = transform;
    Animator::shared().record(*this, animations_.transform, shown, oldModel);
    extentChanged();
    invalidateFrame();
}

void View::setAlpha(double alpha) {
    double shown = presentationAlpha();
    double oldModel = alpha_;
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    Animator::shared().record(*this, animations_.alpha, shown, oldModel);
    // The extent stays as it was: drawnExtent() leaves out hidden subviews but counts transparent
    // ones.
    invalidateFrame();
}

void View::setHidden(bool hidden) {
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    extentChanged();
    // Hiding is repainted as showing is, because drawsNothing() looks at the hidden flags of the
    // subviews and not at the view's own.
    invalidateFrame();
}

void View::setBackgroundColor(const Color& color) {
    Color shown = presentationBackgroundColor();
    Color oldModel = backgroundColor_;
    backgroundColor_ = color;
    Animator::shared().record(*this, animations_.backgroundColor, shown, oldModel);
    // Not invalidateFrame(), which skips a view that draws nothing: one just turned clear would
    // leave its old colour on the screen.
    setNeedsDisplay();
}

void View::setClipsToBounds(bool clips) {
    if (clipsToBounds_ == clips) return;
    clipsToBounds_ = clips;
    extentChanged();
    setNeedsDisplay();
}

void View::setContentMode(ContentMode mode) {
    contentMode_ = mode;
    setNeedsDisplay();
}

void View::sizeToFit() {
    Rect f = frame();
    f.size = sizeThatFits(f.size);
    setFrame(f);
}

void View::resizeSubviews(Size oldSize) {
    for (auto& view : subviews_) view->autoresize(oldSize, bounds_.size);
}

void View::autoresize(Size oldSuperSize, Size newSuperSize) {
    if (autoresizingMask_ == AutoresizingNone) return;
    // The frame is in the superview's coordinates, as both sizes are. Setting it at the end passes
    // a change of size on to this view's own subviews, so one resize runs down the tree.
    Rect f = frame();
    unsigned m = autoresizingMask_;
    resizeAxis(f.origin.x, f.size.width, oldSuperSize.width, newSuperSize.width, m & FlexibleLeftMargin,
               m & FlexibleWidth, m & FlexibleRightMargin);
    resizeAxis(f.origin.y, f.size.height, oldSuperSize.height, newSuperSize.height, m & FlexibleTopMargin,
               m & FlexibleHeight, m & FlexibleBottomMargin);
    setFrame(f);
}

Window* View::window() const {
    const View* top = this;
    while (top->superview_) top = top->superview_;
    return top->asWindow();
}

View* View::root() {
    View* top = this;
    while (top->superview_) top = top->superview_;
    return top;
}

void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
    if (!view || view.get() == this) return;
    // Holds the view while it leaves its old list.
    std::shared_ptr<View> keep = view;
    if (view->superview_ == this) {
        // Within the same superview the view only changes its place, without willRemoveSubview()
        // and the other steps of a removal.
        std::erase(subviews_, view);
    } else {
        view->removeFromSuperview();
    }
    // The index is applied after the removal: moving the first of three subviews to index 3 finds
    // two left, so it becomes 2, the front.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + long(index), view);
    view->superview_ = this;
    subviewExtentsChanged();
    // A view marked while it was detached has not marked these ancestors; without this the layout
    // pass would not come down to it.
    if (view->needsLayout_ || view->subtreeNeedsLayout_) view->markSubtreeNeedsLayout();
    view->didMoveToSuperview();
    view->moveToWindow();
    didAddSubview(view.get());
    view->invalidateFrame();
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
    // A sibling that is not a subview here gives the end of the list, which puts the view in front
    // of the others.
    auto at = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
    insertSubview(view, size_t(at - subviews_.begin()));
}

void View::removeFromSuperview() {
    View* parent = superview_;
    if (!parent) return;
    // Must come while superview_ is set, since the repaint is worked out in the superview's
    // coordinates.
    invalidateFrame();
    parent->willRemoveSubview(this);
    // The caller may hold the last reference only through the parent.
    std::shared_ptr<View> keep = shared_from_this();
    std::erase_if(parent->subviews_, [&](auto& v) { return v.get() == this; });
    parent->subviewExtentsChanged();
    // Cleared before the hooks below, so that window() no longer finds the old window through the
    // former superview.
    superview_ = nullptr;
    didMoveToSuperview();
    moveToWindow();
}

void View::bringSubviewToFront(const View* view) {
    auto at = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
    if (at == subviews_.end()) return;
    // The others keep their order: [a, b, c, d] with b brought to the front becomes [a, c, d, b].
    std::rotate(at, at + 1, subviews_.end());
    subviewExtentsChanged();
    subviews_.back()->invalidateFrame();
}

void View::sendSubviewToBack(const View* view) {
    auto at = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
    if (at == subviews_.end()) return;
    std::rotate(subviews_.begin(), at, at + 1);
    subviewExtentsChanged();
    subviews_.front()->invalidateFrame();
}

void View::moveToWindow() {
    // A view hears before its subviews, on leaving a window as on entering one.
    didMoveToWindow();
    for (auto& view : subviews_) view->moveToWindow();
}

// True means that no responder is left in this subtree, or that there was none. The responder is
// asked to resign first; force counts only after it refuses, and then only for text fields and
// text views. Another kind of responder that refuses stays, and the answer is false even when
// forced.
bool View::endEditing(bool force) {
    Window* host = window();
    View* responder = host ? host->firstResponder() : nullptr;
    if (!responder || !responder->isDescendantOf(this)) return true;
    if (responder->resignFirstResponder()) return true;
    if (!force) return false;
    if (auto* field = dynamic_cast<TextField*>(responder)) {
        field->forceEndEditing();
        return true;
    }
    if (auto* textView = dynamic_cast<TextView*>(responder)) {
        textView->forceEndEditing();
        return true;
    }
    return false;
}

// A view counts as its own descendant, which endEditing() needs when it is called on the responder
// itself.
bool View::isDescendantOf(const View* view) const {
    for (const View* v = this; v; v = v->superview_) {
        if (v == view) return true;
    }
    return false;
}

// Searches depth first, starting with this view, so among views sharing a tag the first one met is
// returned.
View* View::viewWithTag(int tag) {
    if (tag_ == tag) return this;
    for (auto& view : subviews_) {
        if (View* found = view->viewWithTag(tag)) return found;
    }
    return nullptr;
}

// Brings the middle of the bounds to zero, applies the transform there and moves the result to the
// centre, so turning and scaling happen about the middle. The origin of the bounds scrolls the
// content: with bounds of 100 by 40 at (0, 30) and the centre at (50, 20), the point (0, 30) goes
// to (-50, -20) and then to (0, 0).
AffineTransform View::modelToSuperview() const {
    return AffineTransform::translation(-bounds_.origin.x - bounds_.size.width / 2,
                                        -bounds_.origin.y - bounds_.size.height / 2)
        .concat(transform_)
        .concat(AffineTransform::translation(center_.x, center_.y));
}

AffineTransform View::presentationToSuperview() const {
    Size size = presentationSize();
    Point center = presentationCenter();
    // The origin of the bounds has no animation of its own, so the model's is used.
    return AffineTransform::translation(-bounds_.origin.x - size.width / 2, -bounds_.origin.y - size.height / 2)
        .concat(presentationTransform())
        .concat(AffineTransform::translation(center.x, center.y));
}

AffineTransform View::transformToRoot() const {
    AffineTransform t;
    // Stops below the root, whose own centre and transform stay out: root coordinates are those of
    // its bounds.
    for (const View* v = this; v->superview_; v = v->superview_) t = t.concat(v->modelToSuperview());
    return t;
}

// Goes by way of the root, so both views must belong to one tree. A null view stands for the
// root's coordinates.
Point View::convertPointTo(Point point, const View* view) const {
    Point inRoot = transformToRoot().apply(point);
    return view ? view->transformToRoot().inverted().apply(inRoot) : inRoot;
}

Point View::convertPointFrom(Point point, const View* view) const {
    Point inRoot = view ? view->transformToRoot().apply(point) : point;
    return transformToRoot().inverted().apply(inRoot);
}

Rect View::convertRectTo(const Rect& rect, const View* view) const {
    AffineTransform t = transformToRoot();
    if (view) t = t.concat(view->transformToRoot().inverted());
    return applyToRect(t, rect);
}

Rect View::convertRectFrom(const Rect& rect, const View* view) const {
    AffineTransform t = view ? view->transformToRoot() : AffineTransform{};
    return applyToRect(t.concat(transformToRoot().inverted()), rect);
}

// The point is in this view's coordinates. One that pointInside() refuses does not reach the
// subviews, even where a subview is drawn there. Subviews are asked from front to back, at their
// model positions, so a view in motion is hit where it will come to rest.
View* View::hitTest(Point point) {
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 || !pointInside(point)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* sub = it->get();
        Point inSub = sub->modelToSuperview().inverted().apply(point);
        if (View* hit = sub->hitTest(inSub)) return hit;
    }
    return this;
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    // A recogniser belongs to one view at a time; added again to the same view, it moves to the
    // end of the list.
    if (recognizer->view()) recognizer->view()->removeGestureRecognizer(recognizer.get());
    recognizers_.push_back(recognizer);
    recognizer->setView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto at = std::find_if(recognizers_.begin(), recognizers_.end(), [&](auto& r) { return r.get() == recognizer; });
    if (at == recognizers_.end()) return;
    (*at)->setView(nullptr);
    recognizers_.erase(at);
}

void View::setNeedsDisplay() { setNeedsDisplayInRect(bounds_); }

void View::setNeedsDisplayInRect(const Rect& rect) {
    View* top = root();
    // Ancestors that clip are not considered here, so the dirty region may reach beyond what
    // shows.
    Rect inRoot = top == this ? rect : convertRectTo(rect, nullptr);
    top->dirtyRegion_.add(inRoot);
    top->didInvalidate();
}

Rect View::ownExtent(Size size) const {
    Rect bounds{bounds_.origin, size};
    if (layer_.shadowOpacity <= 0) return bounds;
    // Example: bounds of 100 by 40 at (0, 0) with a shadow offset of (0, 2) and radius 4 give an
    // extent from (-4, -2) to (104, 46).
    return bounds.unionWith(layer_.shadowPath.value_or(bounds)
                                .offsetBy(layer_.shadowOffset.width, layer_.shadowOffset.height)
                                .insetBy(-layer_.shadowRadius, -layer_.shadowRadius));
}

Rect View::presentationOwnExtent() const { return ownExtent(presentationSize()); }

Rect View::drawnExtent() const {
    Rect extent = ownExtent(bounds_.size);
    // Clipping cuts off the subviews, but the view's own shadow still counts.
    if (clipsToBounds_) return extent;
    for (auto& sub : subviews_) {
        if (!sub->hidden_) extent = extent.unionWith(sub->drawnExtentInSuperview());
    }
    return extent;
}

Rect View::drawnExtentInSuperview() const { return applyToRect(modelToSuperview(), drawnExtent()); }

// Tells whether what is drawn changes its place or extent by animation. A fade does not count, nor
// does movement below a view that clips.
bool View::drawsMoving() const {
    const ViewAnimations& a = animations_;
    if (a.center.active || a.size.active || a.transform.active) return true;
    if (clipsToBounds_) return false;
    return std::any_of(subviews_.begin(), subviews_.end(), [](auto& sub) { return !sub->hidden_ && sub->drawsMoving(); });
}

void View::extentChanged() {
    if (superview_) superview_->subviewExtentsChanged();
}

void View::subviewExtentsChanged() {
    if (index_) index_->invalidate();
    if (!clipsToBounds_) extentChanged();
}

std::vector<std::shared_ptr<View>> View::subviewsMeeting(const Rect& rect) {
    // With few subviews all of them come back, whether they meet the rectangle or not, so a caller
    // must not take the result as proof that they do. The shared pointers keep the views alive
    // while the caller works through them.
    if (subviews_.size() < kIndexedSubviews) return subviews_;
    if (!index_) index_ = std::make_unique<SubviewIndex>();
    std::vector<std::shared_ptr<View>> meeting;
    for (size_t position : index_->positionsMeeting(*this, rect)) meeting.push_back(subviews_[position]);
    return meeting;
}

bool View::drawsItself() const {
    return !backgroundColor_.isClear() || drawsContent() || layer_.borderWidth > 0 || layer_.shadowOpacity > 0;
}

bool View::drawsNothing() const {
    if (drawsItself()) return false;
    return std::all_of(subviews_.begin(), subviews_.end(), [](auto& sub) { return sub->hidden_ || sub->drawsNothing(); });
}

bool View::movesOrFades() const {
    const ViewAnimations& a = animations_;
    return a.center.active || a.size.active || a.transform.active || a.alpha.active;
}

void View::scrollBoundsTo(Point origin) {
    // From origin (0, 100) to (0, 130) this is (0, 30): the content moves up by 30.
    Point by{origin.x - bounds_.origin.x, origin.y - bounds_.origin.y};
    if (by.x == 0 && by.y == 0) return;
    std::vector<Rect> over;
    std::optional<Rect> area = movableArea(by, over);
    bounds_.origin = origin;
    // The subviews it draws unclipped move with its origin.
    if (!clipsToBounds_) extentChanged();
    if (!area) return setNeedsDisplay();
    // There is a window here, since movableArea() gives no area without one.
    root()->movePixels(PixelMove(*area, by, window()->pixelScale()), over);
}

// Its pixels are its own where it fills its bounds with an opaque colour
// and clips to them: nothing beneath shows through; and they all move with
// its origin where it draws nothing itself (a picker's wheel draws its band
// where it shows). They move as drawn when the whole way up it is shown
// whole, in place (a translation, neither moving nor fading). A border up
// the way, or what is drawn over it, is drawn again where it meets.
std::optional<Rect> View::movableArea(Point by, std::vector<Rect>& over) const {
    Window* host = window();
    if (!host || !PixelMove::isWholePixels(by, host->pixelScale())) return std::nullopt;
    if (!clipsToBounds_ || layer_.cornerRadius > 0 || presentationBackgroundColor().alpha < 1 || drawsContent())
        return std::nullopt;
    AffineTransform toRoot = transformToRoot();
    if (toRoot.a != 1 || toRoot.b != 0 || toRoot.c != 0 || toRoot.d != 1) return std::nullopt;
    Rect area = applyToRect(toRoot, bounds_);
    for (const View* v = this; v; v = v->superview_) {
        if (v->hidden_ || v->alpha_ < 1 || v->movesOrFades()) return std::nullopt;
        AffineTransform vToRoot = v->transformToRoot();
        if (v->layer_.borderWidth > 0) {
            Rect outer = applyToRect(vToRoot, v->bounds_);
            Rect inner = outer.insetBy(v->layer_.borderWidth, v->layer_.borderWidth);
            // Only the four edge strips count, so the inside of a bordered view can still move.
            // The walk starts at this view, so its own border is among them.
            for (const Rect& band : {Rect{outer.minX(), outer.minY(), outer.width(), inner.minY() - outer.minY()},
                                     Rect{outer.minX(), inner.maxY(), outer.width(), outer.maxY() - inner.maxY()},
                                     Rect{outer.minX(), outer.minY(), inner.minX() - outer.minX(), outer.height()},
                                     Rect{inner.maxX(), outer.minY(), outer.maxX() - inner.maxX(), outer.height()}})
                over.push_back(band);
        }
        const View* parent = v->superview_;
        if (!parent) {
            // Nothing is drawn beyond the root's bounds, whether it clips or not.
            area = area.intersection(v->bounds_);
            break;
        }
        AffineTransform parentToRoot = parent->transformToRoot();
        if (parent->clipsToBounds_) area = area.intersection(applyToRect(parentToRoot, parent->bounds_));
        auto at = std::find_if(parent->subviews_.begin(), parent->subviews_.end(), [&](auto& sub) { return sub.get() == v; });
        // Later subviews lie in front of v. Those before it are behind the opaque fill and cannot
        // show in the area.
        for (++at; at != parent->subviews_.end(); ++at) addDrawn(**at, parentToRoot, area, over);
    }
    if (area.isEmpty()) return std::nullopt;
    // The area may have shrunk on the way up, after some of these rectangles were collected.
    std::erase_if(over, [&](const Rect& rect) { return !rect.intersects(area); });
    return area;
}

// A view that draws nothing itself (a popover's touch catcher) counts by
// what its subviews draw.
void View::addDrawn(const View& view, const AffineTransform& parentToRoot, const Rect& area, std::vector<Rect>& drawn) {
    if (view.hidden_ || view.presentationAlpha() <= 0) return;
    // Takes in both where the model puts the view and where its animation shows it.
    Rect extent = applyToRect(parentToRoot, view.drawnExtentInSuperview().unionWith(view.animatedRegionInSuperview()));
    if (!extent.intersects(area)) return;
    // A view in motion is taken whole, because the descent below places subviews by the model
    // transform, not by what shows now.
    if (view.drawsItself() || view.movesOrFades()) {
        drawn.push_back(extent);
        return;
    }
    AffineTransform toRoot = view.modelToSuperview().concat(parentToRoot);
    for (auto& sub : view.subviews_) addDrawn(*sub, toRoot, area, drawn);
}

// After the move the area shows, at each pixel, what was drawn `by` further
// on; what waited to be drawn there, and what is drawn over the area, is
// drawn again where it lands, and what comes into view is drawn.
void View::movePixels(const PixelMove& move, const std::vector<Rect>& over) {
    const Rect& area = move.area();
    Point by = move.by();
    Region inside = dirtyRegion_;
    inside.intersect(area);
    std::vector<Rect> stale = inside.rectangles();
    stale.insert(stale.end(), over.begin(), over.end());
    Region moved;
    // Example: with by (0, 30) and an area from 0 to 100, a strip waiting at 50 to 60 lands at 20
    // to 30. One at 10 to 20 lands at -20 to -10, outside, and the intersection drops it.
    for (const Rect& rect : stale) moved.add(rect.offsetBy(-by.x, -by.y));
    moved.intersect(area);
    // These marks speak of the pixels before the move; the landed ones take their place.
    dirtyRegion_.removeInside(area);
    for (const Rect& rect : moved.rectangles()) dirtyRegion_.add(rect);
    // What lies over the area is marked twice: above, where the move carries its picture, and
    // here, where it belongs.
    for (const Rect& rect : over) dirtyRegion_.add(rect.intersection(area));
    Rect kept = move.destination();
    // Rounded inward, so a row or column kept only in part is drawn again: 0 to 70.5 keeps 0 to
    // 70.
    double keptTop = std::ceil(kept.minY()), keptBottom = std::floor(kept.maxY());
    double keptLeft = std::ceil(kept.minX()), keptRight = std::floor(kept.maxX());
    if (keptBottom <= keptTop || keptRight <= keptLeft) {
        dirtyRegion_.add(area);
    } else {
        // The four strips are the area without the kept part. When that spans the full width and 0
        // to 70 of an area from 0 to 100, only the second strip has any size, 70 to 100.
        dirtyRegion_.add({area.minX(), area.minY(), area.width(), keptTop - area.minY()});
        dirtyRegion_.add({area.minX(), keptBottom, area.width(), area.maxY() - keptBottom});
        dirtyRegion_.add({area.minX(), keptTop, keptLeft - area.minX(), keptBottom - keptTop});
        dirtyRegion_.add({keptRight, keptTop, area.maxX() - keptRight, keptBottom - keptTop});
    }
    pixelMoves_.push_back(move);
    didInvalidate();
}

void View::invalidateFrame() {
    // A transparent view coming, going or moving leaves every pixel as it
    // was: a popover's full-window touch catcher repaints nothing.
    if (drawsNothing()) return;
    if (superview_) {
        superview_->setNeedsDisplayInRect(
            drawnExtentInSuperview().unionWith(animatedRegionInSuperview()));
    } else {
        setNeedsDisplay();
    }
}

void View::setNeedsLayout() {
    // Ancestors get only the subtree mark, so the pass goes through them without running their
    // layoutSubviews() again.
    needsLayout_ = true;
    markSubtreeNeedsLayout();
}

// Marks the branch up to the root; a marked ancestor has its own ancestors
// marked already, except while a layout pass walks down through them, and
// that pass comes back to what is marked below it.
void View::markSubtreeNeedsLayout() {
    for (View* v = superview_; v && !v->subtreeNeedsLayout_; v = v->superview_) v->subtreeNeedsLayout_ = true;
}

void View::layoutIfNeeded() {
    // Both marks are cleared before the work they stand for, so one set during the layout is kept
    // and not wiped out afterwards.
    subtreeNeedsLayout_ = false;
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    // Layout may add or remove subviews: index, not iterators, and a
    // subview kept while it lays out.
    for (size_t i = 0; i < subviews_.size(); ++i) {
        if (!subviews_[i]->needsLayout_ && !subviews_[i]->subtreeNeedsLayout_) continue;
        std::shared_ptr<View> sub = subviews_[i];
        sub->layoutIfNeeded();
    }
}

void View::drawRect(GraphicsContext&, const Rect&) {}

Point View::presentationCenter() const { return animations_.center.shownAt(now(), center_); }

Size View::presentationSize() const { return animations_.size.shownAt(now(), bounds_.size); }

double View::presentationAlpha() const { return animations_.alpha.shownAt(now(), alpha_); }

AffineTransform View::presentationTransform() const { return animations_.transform.shownAt(now(), transform_); }

Color View::presentationBackgroundColor() const { return animations_.backgroundColor.shownAt(now(), backgroundColor_); }

void View::recordDrawnValueChange(double shownNow) {
    // The value belongs to the subclass and no earlier model value is known here, so the shown one
    // serves as both.
    Animator::shared().record(*this, animations_.drawnValue, shownNow, shownNow);
}

double View::presentationDrawnValue(double model) const { return animations_.drawnValue.shownAt(now(), model); }

Rect View::presentationFrame() const {
    return applyToRect(presentationToSuperview(), {bounds_.origin, presentationSize()});
}

bool View::finishAnimationsBy(double time) {
    // Asked before and after, since finishing may end the last movement; the superviews then hear
    // that the extent has changed.
    bool moving = drawsMoving();
    bool running = animations_.finishBy(time);
    if (moving && !drawsMoving()) extentChanged();
    return running;
}

// Covers where the view shows now, where the model has it and where a move or resize began, so a
// repaint misses neither end. Empty when no animation is active.
Rect View::animatedRegionInSuperview() const {
    const ViewAnimations& a = animations_;
    if (!a.center.active && !a.size.active && !a.transform.active && !a.alpha.active && !a.backgroundColor.active &&
        !a.drawnValue.active) {
        return {};
    }
    Rect region = presentationFrame().unionWith(frame());
    if (a.center.active || a.size.active) {
        // Whichever of the two is not animated comes from the model. A start at centre (50, 50)
        // with size 20 by 20 adds the box from (40, 40) to (60, 60).
        Size from = a.size.active ? a.size.from : bounds_.size;
        Point at = a.center.active ? a.center.from : center_;
        region = region.unionWith({at.x - from.width / 2, at.y - from.height / 2, from.width, from.height});
    }
    return region;
}

}  // namespace hv
