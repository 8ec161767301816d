#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/Foundation/Selector.h"
#include "Platform/UI/Control.h"

namespace hv {

class ImageView;

// The five-star rating a person sets by touching or dragging along it
// (each star 40 wide); the target hears of it when the finger is lifted or
// leaves. The value may hold a fraction (a touch at x 79 sets 2.975); the
// stars shown and the rating meant are its whole part, and a touch left of
// the stars never goes below 0. It speaks as one element: "Rating -" with
// the number of stars. Main thread only.
class NPUIStars : public Control {
public:
    static constexpr double kStarWidth = 40;
    static constexpr double kStarHeight = 30;
    static constexpr int kStars = 5;
    // The entrance and exit fade.
    static constexpr double kFadeDuration = 0.2;

    explicit NPUIStars(const Rect& frame = {Point{}, Size{kStars * kStarWidth, kStarHeight}});
    std::string className() const override { return "NPUIStars"; }
    std::string accessibilityValue() const override;
    std::string dumpedState() const override;

    double value() const { return value_; }
    // Any value; above 5 shows five stars, below 1 none. Tells the screen
    // reader that the layout changed.
    void setValue(double value);
    // The images for a dark background from the next setValue on.
    bool inverted() const { return inverted_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    template <class Target>
    void setTarget(Target* target, std::function<void(NPUIStars&)> starsSelected) {
        target_ = Selector<void(NPUIStars&)>(std::move(starsSelected), watch(target));
    }

    // Fades the stars in or out over kFadeDuration, with the other changes
    // made alongside in the same animation; hidden at the end of a fade-out
    // unless shown again meanwhile. Nothing when they already are, or are
    // on their way to be, as asked.
    void setShownAnimated(bool shown, const std::function<void()>& alongside = {});
    // Shown, or on the way to be shown.
    bool isShowing() const { return !isHidden() && !delayed_.has("hide"); }

    ImageView& star(int number) const { return *stars_.at(size_t(number - 1)); }

protected:
    bool beginTracking(const Touch& touch) override;
    void continueTracking(const Touch& touch) override;

private:
    void enter(Control& sender);
    void exit(Control& sender);
    // The value a finger at x sets.
    static double valueAt(double x);

    double value_ = 0;
    bool inverted_ = false;
    Selector<void(NPUIStars&)> target_;
    std::array<std::shared_ptr<ImageView>, kStars> stars_;
    // The x of the finger tracked now, from its last event.
    double trackedX_ = 0;
    DelayedCalls delayed_;
};

}  // namespace hv
