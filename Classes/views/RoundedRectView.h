#pragma once

#include "Classes/views/HovraColors.h"
#include "Platform/UI/View.h"

namespace hv {

// A filled, stroked rounded rectangle, made from interface files. Its own
// background and opacity cannot be changed: it shows only what it draws.
class RoundedRectView : public View {
public:
    explicit RoundedRectView(const Rect& frame = {});
    std::string className() const override { return "RoundedRectView"; }

    const Color& strokeColor() const { return strokeColor_; }
    void setStrokeColor(const Color& color);
    const Color& rectColor() const { return rectColor_; }
    void setRectColor(const Color& color);
    double strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(double width);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    // The radius drawn: at most half the width and half the height.
    double drawnRadius() const;

    void setBackgroundColor(const Color&) override {}
    void setOpaque(bool) override {}
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

    static Color defaultColor() { return HovraColors::deepBlue(0.6); }

private:
    Color strokeColor_ = defaultColor();
    Color rectColor_ = defaultColor();
    double strokeWidth_ = 1.0;
    double cornerRadius_ = 30.0;
};

}  // namespace hv
