/*
 * Draws a push button as a rounded rectangle with a vertical gradient, one for the normal and one
 * for the highlighted state, and an optional outline. A style or a decoded archive fills parallel
 * arrays of colours and locations; drawRect turns them into gradients through two accessors that
 * build at the first call and keep the result. The arrays must therefore be in place before the
 * first drawing. The touch handlers ask for redraws so that the picture follows the control's
 * state.
 */
#include "GradientButton.h"

#include <cmath>

#include "Platform/UI/GraphicsContext.h"

namespace hv {

namespace {

constexpr const char* kNormalColorsKey = "normalGradientColors";
constexpr const char* kNormalLocationsKey = "normalGradientLocations";
constexpr const char* kHighlightColorsKey = "highlightGradientColors";
constexpr const char* kHighlightLocationsKey = "highlightGradientLocations";
constexpr double kHesitation = 0.1;

Color grey(double w) { return Color::rgb(w, w, w); }

// Reads each colour as red, green, blue, alpha, the order encodeColors writes. An empty result
// makes initWithCoder choose the white style.
std::vector<Color> decodeColors(const Value& list) {
    std::vector<Color> colors;
    for (size_t i = 0; i < list.count(); ++i) {
        Value c = list.objectAtIndex(i);
        colors.push_back({c.objectAtIndex(0).doubleValue(), c.objectAtIndex(1).doubleValue(),
                          c.objectAtIndex(2).doubleValue(), c.objectAtIndex(3).doubleValue()});
    }
    return colors;
}

std::vector<double> decodeLocations(const Value& list) {
    std::vector<double> locations;
    for (size_t i = 0; i < list.count(); ++i) locations.push_back(list.objectAtIndex(i).doubleValue());
    return locations;
}

Value encodeColors(const std::vector<Color>& colors) {
    Value list = Value::array();
    for (const Color& c : colors) list.addObject(Value::array({c.red, c.green, c.blue, c.alpha}));
    return list;
}

Value encodeLocations(const std::vector<double>& locations) {
    Value list = Value::array();
    for (double location : locations) list.addObject(location);
    return list;
}

// Whole device pixels, halves away from zero.
double roundHalfAway(double v) { return std::round(v); }

}  // namespace

// The button is not opaque and has a clear background, so what lies behind shows outside the
// rounded corners. The timer callback uses a bare this, which holds because the timer is a member
// and goes with the button.
GradientButton::GradientButton(const Rect& frame) : Button(frame), hesitateUpdate_([this] { setNeedsDisplay(); }) {
    setOpaque(false);
    setBackgroundColor(Color::clear());
}

std::shared_ptr<GradientButton> GradientButton::initWithCoder(const Rect& frame, const Value& archive) {
    auto button = std::make_shared<GradientButton>(frame);
    button->normalColors_ = decodeColors(archive[kNormalColorsKey]);
    button->normalLocations_ = decodeLocations(archive[kNormalLocationsKey]);
    button->highlightColors_ = decodeColors(archive[kHighlightColorsKey]);
    button->highlightLocations_ = decodeLocations(archive[kHighlightLocationsKey]);
    button->strokeColor_ = kCoderStrokeColor;
    button->strokeWeight_ = 1.0;
    // The white style replaces all four arrays, so highlight colours archived without normal ones
    // are dropped. It also sets the radius to 9; with normal colours in the archive the radius
    // stays 0 until it is set.
    if (button->normalColors_.empty()) button->useWhiteStyle();
    button->setBackgroundColor(Color::white(1, 0));
    return button;
}

Value GradientButton::encodeWithCoder() const {
    return Value::dictionary({{kNormalColorsKey, encodeColors(normalColors_)},
                              {kNormalLocationsKey, encodeLocations(normalLocations_)},
                              {kHighlightColorsKey, encodeColors(highlightColors_)},
                              {kHighlightLocationsKey, encodeLocations(highlightLocations_)}});
}

// Colours and locations pair by index, so both lists of a style need the same length.
// setCornerRadius also asks for the redraw; assigning the arrays does not.
void GradientButton::applyStyle(const GradientStyle& normal, const GradientStyle& highlight, double cornerRadius) {
    normalColors_ = normal.colors;
    normalLocations_ = normal.locations;
    highlightColors_ = highlight.colors;
    highlightLocations_ = highlight.locations;
    setCornerRadius(cornerRadius);
}

// Stops are listed bottom, top, then those between: here the third normal colour, the darkest,
// sits at 0.483, just below the middle.
void GradientButton::useAlertStyle() {
    applyStyle({{Color::rgb(0.283, 0.32, 0.414), Color::rgb(0.82, 0.834, 0.87), Color::rgb(0.186, 0.223, 0.326)},
                {0, 1, 0.483}},
               {{Color::rgb(0, 0, 0), Color::rgb(0.656, 0.683, 0.713), Color::rgb(0.137, 0.155, 0.208),
                 Color::rgb(0.237, 0.257, 0.305)},
                {0, 1, 0.51, 0.654}},
               7);
    setTitleColor(Color::whiteColor(), StateNormal);
    setTitleColor(Color::whiteColor(), StateHighlighted);
}

void GradientButton::useRedDeleteStyle() {
    applyStyle({{Color::rgb(0.667, 0.15, 0.152), Color::rgb(0.841, 0.566, 0.566), Color::rgb(0.75, 0.341, 0.345),
                 Color::rgb(0.592, 0, 0), Color::rgb(0.592, 0, 0)},
                {0, 1, 0.582, 0.418, 0.346}},
               {{Color::rgb(0.467, 0.009, 0.005), Color::rgb(0.754, 0.562, 0.562), Color::rgb(0.543, 0.212, 0.212),
                 Color::rgb(0.5, 0.153, 0.152), Color::rgb(0.388, 0.004, 0)},
                {0, 1, 0.715, 0.513, 0.445}},
               9);
    setTitleColor(Color::whiteColor(), StateNormal);
}

namespace {

const std::vector<Color> kWhiteNormal{grey(0.864), grey(0.995), Color::rgb(0.956, 0.956, 0.955)};
const std::vector<double> kWhiteNormalLocations{0, 1, 0.601};
const std::vector<Color> kBlackNormal{grey(0.154), grey(0.307), grey(0.166), grey(0.118)};
const std::vector<double> kBlackNormalLocations{0, 1, 0.548, 0.462};
const std::vector<Color> kActionSheetHighlight{
    Color::rgb(0.033, 0.251, 0.673), Color::rgb(0.66, 0.701, 0.88),   Color::rgb(0.222, 0.308, 0.709),
    Color::rgb(0.145, 0.231, 0.683), Color::rgb(0, 0.124, 0.621),     Color::rgb(0.011, 0.181, 0.647),
    Color::rgb(0.311, 0.383, 0.748)};
const std::vector<double> kActionSheetHighlightLocations{0, 1, 0.957, 0.574, 0.541, 0.185, 0.812};

}  // namespace

void GradientButton::useWhiteStyle() {
    applyStyle({kWhiteNormal, kWhiteNormalLocations},
               {{Color::rgb(0.692, 0.692, 0.691), grey(0.995), grey(0.83)}, {0, 1, 0.601}}, 9);
    setTitleColor(Color::black(), StateNormal);
    setTitleColor(Color::darkGray(), StateHighlighted);
}

// Held down, the shading turns round: the normal gradient lightens from 0.154 at the bottom to
// 0.307 at the top, the highlight darkens from 0.199 to 0.04.
void GradientButton::useBlackStyle() {
    applyStyle({kBlackNormal, kBlackNormalLocations},
               {{grey(0.199), grey(0.04), grey(0.074), grey(0.112)}, {0, 1, 0.548, 0.462}}, 9);
    setTitleColor(Color::whiteColor(), StateNormal);
}

void GradientButton::useWhiteActionSheetStyle() {
    applyStyle({kWhiteNormal, kWhiteNormalLocations}, {kActionSheetHighlight, kActionSheetHighlightLocations}, 9);
    setTitleColor(Color::black(), StateNormal);
    setTitleColor(Color::whiteColor(), StateHighlighted);
}

void GradientButton::useBlackActionSheetStyle() {
    applyStyle({kBlackNormal, kBlackNormalLocations}, {kActionSheetHighlight, kActionSheetHighlightLocations}, 9);
    setTitleColor(Color::whiteColor(), StateNormal);
    setTitleColor(Color::whiteColor(), StateHighlighted);
}

void GradientButton::useSimpleOrangeStyle() {
    applyStyle({{Color::rgb(0.935, 0.403, 0.02), Color::rgb(0.97, 0.582, 0)}, {0, 1}},
               {{Color::rgb(0.914, 0.309, 0), Color::rgb(0.935, 0.4, 0), Color::rgb(0.946, 0.441, 0.01)},
                {0, 1, 0.498}},
               9);
    setTitleColor(Color::whiteColor(), StateNormal);
}

// The red delete style with the red and green channels swapped, at the same locations and radius.
void GradientButton::useGreenConfirmStyle() {
    applyStyle({{Color::rgb(0.15, 0.667, 0.152), Color::rgb(0.566, 0.841, 0.566), Color::rgb(0.341, 0.75, 0.345),
                 Color::rgb(0, 0.592, 0), Color::rgb(0, 0.592, 0)},
                {0, 1, 0.582, 0.418, 0.346}},
               {{Color::rgb(0.009, 0.467, 0.005), Color::rgb(0.562, 0.754, 0.562), Color::rgb(0.212, 0.543, 0.212),
                 Color::rgb(0.153, 0.5, 0.152), Color::rgb(0.004, 0.388, 0)},
                {0, 1, 0.715, 0.513, 0.445}},
               9);
    setTitleColor(Color::whiteColor(), StateNormal);
}

// The radius is not limited here; above half the shorter side the corner curves run into each
// other.
void GradientButton::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    setNeedsDisplay();
}

void GradientButton::setStrokeWeight(double weight) {
    strokeWeight_ = weight;
    setNeedsDisplay();
}

// An outline needs both this colour and a weight above 0; drawRect leaves it out otherwise.
void GradientButton::setStrokeColor(const Color& color) {
    strokeColor_ = color;
    setNeedsDisplay();
}

const Gradient& GradientButton::normalGradient() {
    if (!normalGradient_) normalGradient_ = std::make_unique<Gradient>(normalColors_, normalLocations_);
    return *normalGradient_;
}

const Gradient& GradientButton::highlightGradient() {
    if (!highlightGradient_) highlightGradient_ = std::make_unique<Gradient>(highlightColors_, highlightLocations_);
    return *highlightGradient_;
}

// The second redraw, 0.1 s later, catches a state that changes after the touch call has returned.
void GradientButton::redrawNowAndSoon() {
    setNeedsDisplay();
    hesitateUpdate_.schedule(kHesitation);
}

void GradientButton::touchesBegan(const TouchList& touches) {
    Button::touchesBegan(touches);
    setNeedsDisplay();
}

void GradientButton::touchesMoved(const TouchList& touches) {
    Button::touchesMoved(touches);
    setNeedsDisplay();
}

void GradientButton::touchesEnded(const TouchList& touches) {
    Button::touchesEnded(touches);
    redrawNowAndSoon();
}

void GradientButton::touchesCancelled(const TouchList& touches) {
    Button::touchesCancelled(touches);
    redrawNowAndSoon();
}

namespace {

// The device resolution the outline is snapped to.
double resolution(double width, double height) { return 0.5 * (width / (width - 0.5) + height / height); }

}  // namespace

// Scales the weight to pixels, takes a whole number and scales back. At width 100, r is 0.5 * (100
// / 99.5 + 1) = 1.0025: weight 2.4 becomes 2.406, then 2, and returns 1.995. A weight between 0
// and 1 pixel is raised to 1, so a thin line does not vanish, while 0 stays 0.
double GradientButton::snappedStrokeWidth(double strokeWeight, double width, double height) {
    double r = resolution(width, height);
    double s = strokeWeight * r;
    s = s < 1 ? std::ceil(s) : roundHalfAway(s);
    return s / r;
}

void GradientButton::drawRect(GraphicsContext& context, const Rect&) {
    double W = bounds().width(), H = bounds().height(), R = cornerRadius_;
    double r = resolution(W, H);
    double s = snappedStrokeWidth(strokeWeight_, W, H);
    // s * r is the line's whole pixel count, so a is 0.5 for an odd count and 0 for an even one. A
    // line is centred on its path: an odd width has sharp edges on pixel centres, an even one on
    // pixel borders.
    double a = std::fmod(0.5 * s * r, 1.0);
    auto snap = [&](double x, double y) {
        // At width 100 with a one-pixel line, the right edge 99.5 scales to 99.75, plus 0.5 rounds
        // to 100, less 0.5 gives 99.5, and dividing by r gives 99.25.
        auto one = [&](double v) { return (roundHalfAway(r * v + a) - a) / r; };
        return Point{one(x), one(y)};
    };
    auto outline = [&] {
        context.beginPath();
        context.moveTo(snap(W - R, H - 0.5));
        context.addCurveTo(snap(W - R / 2, H - 0.5), snap(W - 0.5, H - R / 2), snap(W - 0.5, H - R));
        context.addLineTo(snap(W - 0.5, R));
        context.addCurveTo(snap(W - 0.5, R / 2), snap(W - R / 2, 0), snap(W - R, 0));
        context.addLineTo(snap(R, 0));
        context.addCurveTo(snap(R / 2, 0), snap(0, R / 2), snap(0, R));
        context.addLineTo(snap(0, H - R));
        context.addCurveTo(snap(0, H - R / 2), snap(R / 2, H - 0.5), snap(R, H - 0.5));
        context.addLineTo(snap(W - R, H - 0.5));
        context.closePath();
    };
    const Gradient& gradient = state() == StateHighlighted ? highlightGradient() : normalGradient();
    context.saveGState();
    // The clip is dropped by restoreGState; left on, it would cut away the outer half of the
    // outline stroked below.
    outline();
    context.clip(true);
    context.drawLinearGradient(gradient, {W / 2, H - 0.5}, {W / 2, 0}, true);
    context.restoreGState();
    if (!strokeColor_ || s <= 0) return;
    context.setStrokeColor(*strokeColor_);
    context.setLineWidth(s);
    context.setLineCap(LineCap::Square);
    outline();
    context.strokePath();
}

}  // namespace hv
