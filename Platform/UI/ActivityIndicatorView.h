#pragma once

#include "View.h"

namespace hv {

// The platform's spinner (20 x 20, or 37 x 37 large): spokes shown while it
// animates; hidden when stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(bool large = false);
    std::string className() const override { return "ActivityIndicatorView"; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    void setHidesWhenStopped(bool hides);
    void setColor(const Color& color);
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    Color color_ = Color::whiteColor();
};

}  // namespace hv
