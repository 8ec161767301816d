#pragma once

#include "Button.h"

namespace hv {

// A navigation bar's way back: a bar button with a chevron pointing left
// before its title, drawn in the title's colour.
class BackButton : public Button {
public:
    static constexpr double kChevronWidth = 12;

    explicit BackButton(const Rect& frame = {}, ButtonType type = ButtonType::RoundedRect);
    std::string className() const override { return "BackButton"; }

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
};

}  // namespace hv
