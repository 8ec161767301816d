#pragma once

#include <memory>
#include <vector>

#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/DrawableImage.h"

namespace hv {

// A cover drawn into a rectangle, fitted and centred without distortion,
// upright or upside down (the reflection under the cover). A finger held on
// it for kLongTouch inside a table plays that row (a DirectPlayTable hands
// it to its screen's directPlayWithIndexPath), and the touch's release then
// sends nothing. Main thread only.
class NPUIArtworkView : public Control {
public:
    static constexpr double kLongTouch = 0.75;

    explicit NPUIArtworkView(const Rect& frame = {});
    std::string className() const override { return "NPUIArtworkView"; }

    // Also makes the drawing rectangle the new bounds and fits the image again.
    void setFrame(const Rect& frame) override;
    const std::shared_ptr<DrawableImage>& image() const { return image_; }
    // Fits the image into the rectangle and redraws; nullptr draws nothing.
    void setImage(std::shared_ptr<DrawableImage> image);
    const Rect& rect() const { return rect_; }
    // Neither refits nor redraws: set it before the image.
    void setRect(const Rect& rect) { rect_ = rect; }
    bool flipped() const { return flipped_; }
    void setFlipped(bool flipped) { flipped_ = flipped; }
    // Where the image is drawn in the bounds (before a flip).
    Rect drawnRect() const;

    bool drawsContent() const override { return image_ != nullptr; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;

private:
    void directPlay(const Touch* touch);
    // Takes the touches out of touchStore_; whether any was there.
    bool forgetPlayed(const TouchList& touches);

    std::shared_ptr<DrawableImage> image_;
    bool flipped_ = false;
    Rect rect_;
    // The fitting of a non-square image: its share of the rectangle and its
    // offset inside it.
    double scaleX_ = 1, offsetX_ = 0, scaleY_ = 1, offsetY_ = 0;
    bool scaled_ = false;
    // The touches that already played their row.
    std::vector<const Touch*> touchStore_;
    DelayedCalls delayed_;
};

}  // namespace hv
