/*
 * Draws a fitted cover, optionally mirrored, and turns a long hold inside a table into playing the
 * row under the finger. setImage works out the fit that drawnRect and drawRect use. touchesBegan
 * starts a delayed call that a move, release or cancellation stops; once it has run, the touch is
 * remembered so that its release is not also taken as a tap.
 */
#include "NPUIArtworkView.h"

#include <algorithm>

#include "DirectPlayTable.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Touch.h"

namespace hv {

NPUIArtworkView::NPUIArtworkView(const Rect& frame) : Control(frame), rect_(bounds()) {}

void NPUIArtworkView::setFrame(const Rect& frame) {
    Control::setFrame(frame);
    rect_ = bounds();
    setImage(image_);
}

void NPUIArtworkView::setImage(std::shared_ptr<DrawableImage> image) {
    image_ = std::move(image);
    scaled_ = false;
    if (image_) {
        double w = image_->size().width, h = image_->size().height;
        // The longer side fills the rectangle and the shorter is centred: a 200 by 100 image in a
        // 100 by 100 rectangle gets scaleY_ 0.5 and offsetY_ 25. A square image fills the
        // rectangle without scaling.
        if (w > h) {
            scaleX_ = 1, scaleY_ = h / w;
            offsetX_ = 0, offsetY_ = rect_.height() * (w - h) / (2 * w);
            scaled_ = true;
        } else if (h > w) {
            scaleX_ = w / h, scaleY_ = 1;
            offsetX_ = rect_.width() * (h - w) / (2 * h), offsetY_ = 0;
            scaled_ = true;
        }
    }
    setNeedsDisplay();
}

Rect NPUIArtworkView::drawnRect() const {
    if (!scaled_) return rect_;
    return {rect_.minX() + offsetX_, rect_.minY() + offsetY_, rect_.width() * scaleX_, rect_.height() * scaleY_};
}

void NPUIArtworkView::drawRect(GraphicsContext& context, const Rect&) {
    if (!image_) return;
    Rect drawn = drawnRect();
    if (!flipped_) return context.drawImage(*image_, drawn);
    context.saveGState();
    // Mirrored about the middle of where the upright image goes.
    context.translate(0, drawn.minY() + drawn.maxY());
    // Together with the shift, y becomes minY + maxY - y: for an image drawn from 25 to 75, its
    // top edge lands at 75 and its bottom at 25, so it covers the same place.
    context.scale(1, -1);
    context.drawImage(*image_, drawn);
    context.restoreGState();
}

void NPUIArtworkView::touchesBegan(const TouchList& touches) {
    Control::touchesBegan(touches);
    // A second finger landing with the first is no long hold.
    if (touches.size() != 1) return delayed_.cancel("directPlay");
    const Touch* touch = touches.front();
    delayed_.perform("directPlay", kLongTouch, [this, touch] { directPlay(touch); });
}

void NPUIArtworkView::touchesMoved(const TouchList& touches) {
    delayed_.cancel("directPlay");
    Control::touchesMoved(touches);
}

void NPUIArtworkView::touchesEnded(const TouchList& touches) {
    delayed_.cancel("directPlay");
    // A touch that played its row sends no touch-up: it only ends the
    // control's tracking.
    if (forgetPlayed(touches)) return Control::touchesCancelled(touches);
    Control::touchesEnded(touches);
}

void NPUIArtworkView::touchesCancelled(const TouchList& touches) {
    delayed_.cancel("directPlay");
    // Forgotten here too, since a stale pointer could match a later touch at the same address.
    forgetPlayed(touches);
    Control::touchesCancelled(touches);
}

bool NPUIArtworkView::forgetPlayed(const TouchList& touches) {
    auto played = [&](const Touch* touch) {
        return std::find(touches.begin(), touches.end(), touch) != touches.end();
    };
    auto kept = std::remove_if(touchStore_.begin(), touchStore_.end(), played);
    bool found = kept != touchStore_.end();
    touchStore_.erase(kept, touchStore_.end());
    return found;
}

void NPUIArtworkView::directPlay(const Touch* touch) {
    TableView* table = nullptr;
    // The nearest table above this view is used; without one nothing is remembered and the release
    // counts as usual.
    for (View* view = this; view && !table; view = view->superview()) table = dynamic_cast<TableView*>(view);
    if (!table) return;
    std::optional<IndexPath> row = table->indexPathForRowAtPoint(touch->locationInView(table));
    if (row) table->deselectRowAtIndexPath(*row, true);
    // Remembered before the row plays, and even if no row is found, so the release stays silent
    // either way.
    touchStore_.push_back(touch);
    auto* playing = dynamic_cast<DirectPlayTable*>(table);
    if (row && playing) playing->directPlayWithIndexPath(*row);
}

}  // namespace hv
