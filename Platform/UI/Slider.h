#pragma once

#include <map>
#include <memory>

#include "Control.h"
#include "DrawableImage.h"

namespace hv {

// The platform's slider: a thumb on a track between the minimum and the
// maximum. Only the thumb, and a margin around it, takes a finger: a press
// elsewhere on the track changes nothing. The thumb then follows the
// finger's moves from where it grabbed it (its middle does not jump to
// the finger), and ValueChanged goes out (continuously, or only at the end
// when not continuous) once the finger has moved past the distance a
// scroll view's pan waits for, or at the release. So a drag that a scroll
// view around it takes (cancelling the slider's touch) has told nothing,
// and the value goes back to where it was.
// Its skin may be images per control state (a state without its own takes
// the normal one): the thumb as it is, the tracks left and right of the
// thumb stretched from their caps; without them it draws its own.
class Slider : public Control {
public:
    explicit Slider(const Rect& frame = {});
    std::string className() const override { return "Slider"; }
    std::string dumpedState() const override;

    double value() const { return value_; }
    void setValue(double value);
    // Animated, the thumb glides to the value over kValueAnimationDuration;
    // value() is the new one at once.
    void setValue(double value, bool animated);
    // The value where the thumb is drawn now.
    double presentationValue() const { return presentationDrawnValue(value_); }
    double minimumValue() const { return minimum_; }
    double maximumValue() const { return maximum_; }
    void setRange(double minimum, double maximum);
    void setContinuous(bool continuous) { continuous_ = continuous; }
    // The x of a value on the track, in the bounds.
    double positionOfValue(double value) const;

    void setThumbImage(std::shared_ptr<DrawableImage> image, unsigned state);
    void setMinimumTrackImage(std::shared_ptr<DrawableImage> image, unsigned state);
    void setMaximumTrackImage(std::shared_ptr<DrawableImage> image, unsigned state);
    std::shared_ptr<DrawableImage> thumbImageForState(unsigned state) const;
    std::shared_ptr<DrawableImage> minimumTrackImageForState(unsigned state) const;
    std::shared_ptr<DrawableImage> maximumTrackImageForState(unsigned state) const;

    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    static constexpr double kThumbSize = 23;
    // How far beside the thumb a finger still grabs it.
    static constexpr double kThumbTouchMargin = 10;
    static constexpr double kValueAnimationDuration = 0.2;

protected:
    bool beginTracking(const Touch& touch) override;
    void continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;
    void cancelTracking() override;

private:
    using StateImages = std::map<unsigned, std::shared_ptr<DrawableImage>>;
    static std::shared_ptr<DrawableImage> imageForState(const StateImages& images, unsigned state);
    void setImage(StateImages& images, std::shared_ptr<DrawableImage> image, unsigned state);
    double thumbWidth() const;
    // The value whose thumb's middle is at x, in the bounds.
    double valueAtPosition(double x) const;
    void follow(const Touch& touch);
    void drawImages(GraphicsContext& context, double x);
    void drawOwnSkin(GraphicsContext& context, double x);

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 1;
    bool continuous_ = true;
    // Of the finger that holds the thumb: how far from the thumb's middle
    // it grabbed it, the value then, and whether it has moved far enough
    // for its changes to be told.
    double grabOffset_ = 0;
    double valueAtGrab_ = 0;
    bool moveTold_ = false;
    StateImages thumbImages_;
    StateImages minimumTrackImages_;
    StateImages maximumTrackImages_;
};

}  // namespace hv
