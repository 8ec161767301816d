#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Gradient.h"

namespace hv {

// A push button that draws itself: a rounded rectangle filled with a
// vertical multi-stop gradient (another while held down) and outlined with
// a stroke. Made from interface files in the white style; a screen picks
// one of eight named styles. Location 0 of a gradient is the bottom edge.
class GradientButton : public Button {
public:
    // Made in code: no style and no stroke.
    explicit GradientButton(const Rect& frame = {});
    // Made from an interface file's archive (the four colour and location
    // arrays, colours as [r, g, b, a]): the dark outline of 1 point, and the
    // white style when it holds no normal colours.
    static std::shared_ptr<GradientButton> initWithCoder(const Rect& frame, const Value& archive);
    // The four arrays under their keys, for an interface file.
    Value encodeWithCoder() const;
    std::string className() const override { return "GradientButton"; }

    void useAlertStyle();
    void useRedDeleteStyle();
    void useWhiteStyle();
    void useBlackStyle();
    void useWhiteActionSheetStyle();
    void useBlackActionSheetStyle();
    void useSimpleOrangeStyle();
    void useGreenConfirmStyle();

    const std::vector<Color>& normalGradientColors() const { return normalColors_; }
    void setNormalGradientColors(std::vector<Color> colors) { normalColors_ = std::move(colors); }
    const std::vector<double>& normalGradientLocations() const { return normalLocations_; }
    void setNormalGradientLocations(std::vector<double> locations) { normalLocations_ = std::move(locations); }
    const std::vector<Color>& highlightGradientColors() const { return highlightColors_; }
    void setHighlightGradientColors(std::vector<Color> colors) { highlightColors_ = std::move(colors); }
    const std::vector<double>& highlightGradientLocations() const { return highlightLocations_; }
    void setHighlightGradientLocations(std::vector<double> locations) { highlightLocations_ = std::move(locations); }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double strokeWeight() const { return strokeWeight_; }
    void setStrokeWeight(double weight);
    const std::optional<Color>& strokeColor() const { return strokeColor_; }
    void setStrokeColor(const Color& color);

    // Built from the arrays on first use, then kept.
    const Gradient& normalGradient();
    const Gradient& highlightGradient();

    // The outline's width after pixel snapping, for a button of the width.
    static double snappedStrokeWidth(double strokeWeight, double width, double height);
    static constexpr Color kCoderStrokeColor{0.076, 0.103, 0.195, 1};

    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    struct GradientStyle {
        std::vector<Color> colors;
        std::vector<double> locations;
    };
    void applyStyle(const GradientStyle& normal, const GradientStyle& highlight, double cornerRadius);
    void redrawNowAndSoon();

    std::vector<Color> normalColors_;
    std::vector<double> normalLocations_;
    std::vector<Color> highlightColors_;
    std::vector<double> highlightLocations_;
    double cornerRadius_ = 0;
    double strokeWeight_ = 0;
    std::optional<Color> strokeColor_;
    std::unique_ptr<Gradient> normalGradient_;
    std::unique_ptr<Gradient> highlightGradient_;
    // Once the control has settled after a touch (hesitateUpdate).
    TimerEvent hesitateUpdate_;
};

}  // namespace hv
