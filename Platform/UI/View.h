#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Color.h"
#include "DrawnString.h"
#include "Geometry.h"
#include "LayerStyle.h"
#include "PixelMove.h"
#include "Region.h"
#include "Responder.h"
#include "ViewAnimations.h"
#include "ViewTypes.h"

namespace hv {

class GestureRecognizer;
class GraphicsContext;
class SubviewIndex;
class Window;

// The platform's view: a rectangle of the screen that draws itself and its
// subviews and takes touches. Its geometry is the platform's: bounds (its
// own coordinates), center (in the superview's), and a transform about the
// center; frame is derived. A view owns its subviews and its gesture
// recognisers; make views with std::make_shared. Main thread only.
class View : public Responder, public std::enable_shared_from_this<View> {
public:
    explicit View(const Rect& frame = {});
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The class name shown in the tree dump.
    virtual std::string className() const { return "View"; }
    // The text the view shows (a label's text, a button's title), for the
    // tree dump and the driver; empty when it shows none.
    virtual std::string displayedText() const { return {}; }

    // Geometry.
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);

    // Appearance.
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    const Color& backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(const Color& color);
    bool isOpaque() const { return opaque_; }
    virtual void setOpaque(bool opaque) { opaque_ = opaque; }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    ContentMode contentMode() const { return contentMode_; }
    virtual void setContentMode(ContentMode mode);
    // A change of the layer shows with the view's next repaint; a shadow
    // set on a view already on screen reaches past its bounds once the
    // view's frame next changes.
    LayerStyle& layer() { return layer_; }
    const LayerStyle& layer() const { return layer_; }

    // Identity.
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // What the view is called: the one set, unless the view works it out
    // itself (a view speaking its labels as one).
    virtual std::string accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    const std::string& accessibilityHint() const { return accessibilityHint_; }
    void setAccessibilityHint(std::string hint) { accessibilityHint_ = std::move(hint); }
    // What the view's value reads (a slider's level, a time): the one set,
    // unless the view works it out itself.
    virtual std::string accessibilityValue() const { return accessibilityValue_; }
    void setAccessibilityValue(std::string value) { accessibilityValue_ = std::move(value); }
    unsigned accessibilityTraits() const { return accessibilityTraits_; }
    void setAccessibilityTraits(unsigned traits) { accessibilityTraits_ = traits; }
    // What the tree dump adds about the view's state ("value=30" for a
    // slider, a button's mode); empty for none.
    virtual std::string dumpedState() const { return {}; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

    // Resizing.
    unsigned autoresizingMask() const { return autoresizingMask_; }
    virtual void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool resizes) { autoresizesSubviews_ = resizes; }
    virtual Size sizeThatFits(Size size) const { return bounds_.size.width > 0 ? bounds_.size : size; }
    void sizeToFit();

    // The hierarchy.
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    Window* window() const;
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    bool isDescendantOf(const View* view) const;
    // This view or the first descendant, depth first, with the tag.
    View* viewWithTag(int tag);
    virtual void didAddSubview(View*) {}
    virtual void willRemoveSubview(View*) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}

    // Coordinates between this view and another of the same tree (nullptr:
    // the root of the tree, the window when it is in one).
    Point convertPointTo(Point point, const View* view) const;
    Point convertPointFrom(Point point, const View* view) const;
    Rect convertRectTo(const Rect& rect, const View* view) const;
    Rect convertRectFrom(const Rect& rect, const View* view) const;

    // Ends the editing of the first responder when it is this view or one
    // inside it; forced, a text field ends even when its delegate says no.
    // Whether no editing is left there.
    bool endEditing(bool force);

    // Touches: the deepest visible, interactive view under the point (in
    // this view's coordinates), or nullptr.
    virtual View* hitTest(Point point);
    virtual bool pointInside(Point point) const { return bounds_.contains(point); }
    // A turn of the mouse wheel over the view; whether it scrolled.
    virtual bool scrollWheel(double, double, WheelInput = WheelInput::Smooth) { return false; }
    Responder* nextResponder() const override { return superview_; }

    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // Drawing and layout.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const Rect& rect);
    void setNeedsLayout();
    // Lays out the views that asked for it, visiting only the branches
    // that hold one.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    // Draws the view's own content; rect is the part of the bounds to draw.
    virtual void drawRect(GraphicsContext& context, const Rect& rect);
    // Whether drawRect draws anything (views that do not are only filled).
    virtual bool drawsContent() const { return false; }
    // The strings the view's last drawing put down.
    const std::vector<DrawnString>& drawnStrings() const { return drawnStrings_; }

    // What is drawn now: the model values, or where a running animation has
    // brought them.
    Point presentationCenter() const;
    Size presentationSize() const;
    double presentationAlpha() const;
    AffineTransform presentationTransform() const;
    Color presentationBackgroundColor() const;
    Rect presentationFrame() const;
    // From this view's bounds to its superview's, as drawn now or as modelled.
    AffineTransform presentationToSuperview() const;
    AffineTransform modelToSuperview() const;
    // Ends the animations done by now; whether any is still running.
    bool finishAnimationsBy(double now);
    double nextAnimationEnd() const { return animations_.nextEnd(); }
    // The part of the superview that the running animations cover.
    Rect animatedRegionInSuperview() const;

    // The subviews that may draw over the rectangle (in bounds
    // coordinates), in drawing order; a view with many subviews finds
    // them without visiting the others.
    std::vector<std::shared_ptr<View>> subviewsMeeting(const Rect& rect);
    // What the view and its unclipped subviews and shadows cover at the
    // model geometry, in the superview's coordinates.
    Rect drawnExtentInSuperview() const;
    // What the view itself covers as drawn now (its bounds and shadow), in
    // its own coordinates.
    Rect presentationOwnExtent() const;
    // Whether a frame animation runs in the view or in the unclipped
    // subviews it draws.
    bool drawsMoving() const;

    // The region of this (root) view waiting to be repainted.
    const Region& dirtyRegion() const { return dirtyRegion_; }
    // The scrolls' pixels of this (root) view waiting to be moved, in the
    // order they scrolled, before the dirty region is repainted.
    const std::vector<PixelMove>& pixelMoves() const { return pixelMoves_; }
    void clearDirtyRegion() {
        dirtyRegion_.clear();
        pixelMoves_.clear();
    }

private:
    // It keeps the record of the strings drawn.
    friend class ViewRenderer;
    void setBoundsSize(Size size);
    void resizeSubviews(Size oldSize);
    void autoresize(Size oldSuperSize, Size newSuperSize);
    void moveToWindow();
    View* root();
    void invalidateFrame();
    // No background, border, shadow or drawing of its own, and no shown subview that draws.
    bool drawsNothing() const;
    // A background, border, shadow or drawing of its own.
    bool drawsItself() const;
    // Whether its position, size, transform or alpha is being animated.
    bool movesOrFades() const;
    // Where the window can move the drawn pixels of this view as its bounds'
    // origin moves by `by`: the part of it the window shows, in the root's
    // points, and the rectangles of what is drawn over that part.
    std::optional<Rect> movableArea(Point by, std::vector<Rect>& over) const;
    // The rectangles (the root's points) of what the view and its subviews
    // draw that meet the area; parentToRoot from its superview's coordinates.
    static void addDrawn(const View& view, const AffineTransform& parentToRoot, const Rect& area,
                         std::vector<Rect>& drawn);
    // On the root: the pixels move at the next repaint; what waited to be
    // repainted in the area, and what is drawn over it, moves with them.
    void movePixels(const PixelMove& move, const std::vector<Rect>& over);
    // What the view and its unclipped subviews and shadows cover, in its
    // own coordinates.
    Rect drawnExtent() const;
    // The bounds of the size and the shadow around them.
    Rect ownExtent(Size size) const;
    AffineTransform transformToRoot() const;
    // Keeps the indexes of the subviews that find what a repaint draws up
    // to date: this view's extent in its superview changed, or one of its
    // subviews' did (or their order).
    void extentChanged();
    void subviewExtentsChanged();
    void markSubtreeNeedsLayout();

    Rect bounds_;
    Point center_;
    AffineTransform transform_;
    double alpha_ = 1.0;
    bool hidden_ = false;
    Color backgroundColor_ = Color::clear();
    bool opaque_ = true;
    bool clipsToBounds_ = false;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    LayerStyle layer_;
    int tag_ = 0;
    std::string accessibilityLabel_;
    std::string accessibilityHint_;
    std::string accessibilityValue_;
    unsigned accessibilityTraits_ = TraitNone;
    bool userInteractionEnabled_ = true;
    unsigned autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    // A subview, or one further down, needs layout.
    bool subtreeNeedsLayout_ = false;

    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    ViewAnimations animations_;
    std::unique_ptr<SubviewIndex> index_;
    Region dirtyRegion_;
    std::vector<PixelMove> pixelMoves_;
    std::vector<DrawnString> drawnStrings_;

protected:
    // Moves the bounds' origin as a scroll view scrolls its content: where
    // the window can, the pixels that stay in view move within its backing
    // store and only what comes into view is drawn again (the view opaque,
    // drawing nothing itself, neither moving nor fading, not turned or
    // scaled, `by` whole pixels); else the view is drawn again whole.
    void scrollBoundsTo(Point origin);
    // A window is the root of its tree.
    virtual Window* asWindow() const { return nullptr; }
    // Told, on the root of a tree, that its dirty region grew.
    virtual void didInvalidate() {}
    // A value the view draws itself (a slider's position) moves from the
    // one shown now to its new model value when changed in an animation
    // block, as the view's own properties do.
    void recordDrawnValueChange(double shownNow);
    double presentationDrawnValue(double model) const;
};

}  // namespace hv
