#include "NPUIStars.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Touch.h"

namespace hv {

namespace {

// Loaded once for the class, kept for the run.
const std::shared_ptr<DrawableImage>& npuiStarImage(bool full, bool inverted) {
    static const std::shared_ptr<DrawableImage> images[2][2] = {
        {DrawableImage::imageNamed("nostar.png"), DrawableImage::imageNamed("nostar_db.png")},
        {DrawableImage::imageNamed("fullstar.png"), DrawableImage::imageNamed("fullstar_db.png")}};
    return images[full][inverted];
}

}  // namespace

NPUIStars::NPUIStars(const Rect& frame) : Control(frame) {
    for (int number = 1; number <= kStars; ++number) {
        auto star = std::make_shared<ImageView>(Rect{(number - 1) * kStarWidth, 0, kStarWidth, kStarHeight});
        star->setTag(number);
        star->setImage(npuiStarImage(false, inverted_));
        star->setUserInteractionEnabled(false);
        addSubview(star);
        stars_[size_t(number - 1)] = star;
    }
    setAccessibilityLabel("Rating -");
    setAccessibilityHint("Double tap and hold. Then move left or right to change rating");
    setAccessibilityTraits(TraitSummaryElement);
    // The finger is followed only over the stars: leaving them sends the
    // rating shown, which stands until the finger comes back.
    addTarget(this, &NPUIStars::enter, TouchDown | TouchDragInside | TouchDragEnter);
    addTarget(this, &NPUIStars::exit, TouchDragExit | TouchUpInside);
}

std::string NPUIStars::accessibilityValue() const {
    // Any value may come from the server: its whole part, held to a
    // number that converts.
    int stars = std::isfinite(value_) ? int(std::clamp(value_, -1e6, 1e6)) : 0;
    if (stars == 1) return "1 star.";
    char text[32];
    std::snprintf(text, sizeof text, "%d stars.", stars);
    return text;
}

std::string NPUIStars::dumpedState() const {
    char text[32];
    std::snprintf(text, sizeof text, "value=%g", value_);
    return text;
}

void NPUIStars::setValue(double value) {
    value_ = value;
    for (int number = 1; number <= kStars; ++number) {
        star(number).setImage(npuiStarImage(number <= value, inverted_));
    }
    Accessibility::postLayoutChanged();
}

double NPUIStars::valueAt(double x) {
    double a = x / kStarWidth;
    // Left of the stars is no rating at all, never a negative one.
    return std::clamp(a + 1, 0.0, double(kStars));
}

bool NPUIStars::beginTracking(const Touch& touch) {
    trackedX_ = touch.locationInView(this).x;
    return true;
}

void NPUIStars::continueTracking(const Touch& touch) { trackedX_ = touch.locationInView(this).x; }

void NPUIStars::enter(Control&) {
    double value = valueAt(trackedX_);
    if (std::floor(value) != std::floor(value_)) setValue(value);
}

void NPUIStars::exit(Control&) {
    // A copy: the target may set the stars up again.
    Selector<void(NPUIStars&)> target = target_;
    target(*this);
}

void NPUIStars::setShownAnimated(bool shown, const std::function<void()>& alongside) {
    if (shown == isShowing()) return;
    if (shown) {
        // A fade-out still under way must not hide the stars at its end.
        delayed_.cancel("hide");
        if (isHidden()) {
            setAlpha(0);
            setHidden(false);
        }
    } else {
        delayed_.perform("hide", kFadeDuration, [this] { setHidden(true); });
    }
    Animator::animate(kFadeDuration, [&] {
        setAlpha(shown ? 1 : 0);
        if (alongside) alongside();
    });
}

}  // namespace hv
