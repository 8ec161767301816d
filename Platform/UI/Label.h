#pragma once

#include <memory>

#include "Font.h"
#include "Highlightable.h"
#include "TextStyle.h"
#include "View.h"

namespace hv {

// The platform's label: text in a font and colour, on as many lines as
// numberOfLines allows (0: any), centred vertically; on one line it shows
// the text up to its first line break and can
// shrink its font down to a minimum to fit its width. With a shadow colour
// it draws its text over a copy in that colour, moved by the shadow offset.
class Label : public View, public Highlightable {
public:
    explicit Label(const Rect& frame = {});
    std::string className() const override { return "Label"; }
    std::string displayedText() const override { return text_; }

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const std::shared_ptr<Font>& font() const { return font_; }
    void setFont(std::shared_ptr<Font> font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    const Color& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(const Color& color);
    const Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& color);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    bool isHighlighted() const override { return highlighted_; }
    void setHighlighted(bool highlighted) override;
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    void setMinimumFontSize(double size);

    Size sizeThatFits(Size size) const override;
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    std::string text_;
    std::shared_ptr<Font> font_;
    Color textColor_ = Color::black();
    Color highlightedTextColor_ = Color::whiteColor();
    Color shadowColor_ = Color::clear();
    Size shadowOffset_{0, -1};
    bool highlighted_ = false;
    TextAlignment alignment_ = TextAlignment::Left;
    LineBreakMode lineBreakMode_ = LineBreakMode::TailTruncation;
    int numberOfLines_ = 1;
    bool adjustsFontSizeToFitWidth_ = false;
    double minimumFontSize_ = 0;
};

}  // namespace hv
