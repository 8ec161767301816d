/*
 * Measures and draws a string in one font within the view's bounds. The setters store a property
 * and mark the view for redrawing, and drawRect later reads them all together, so the order of the
 * setter calls does not matter. Measuring and drawing both branch on numberOfLines_: exactly one
 * line cuts the text at its first break, while other values wrap it, with zero or less setting no
 * line limit.
 */
#include "Label.h"

#include "GraphicsContext.h"
#include "StringDrawing.h"

namespace hv {

namespace {

// A one-line label shows its text up to the first line break, as the rest
// would have to go on lines it does not have.
std::string_view labelFirstLine(std::string_view text) {
    // With no break in the text the search gives npos and substr takes it all; "a\r\nb" gives "a".
    // The result points into the argument's storage, so both callers copy it into a string.
    return text.substr(0, text.find_first_of("\r\n"));
}

}  // namespace

Label::Label(const Rect& frame) : View(frame), font_(Font::systemFontOfSize(17)) {
    setUserInteractionEnabled(false);
}

void Label::setText(const std::string& text) {
    if (text_ == text) return;
    text_ = text;
    setNeedsDisplay();
}

void Label::setFont(std::shared_ptr<Font> font) {
    font_ = std::move(font);
    setNeedsDisplay();
}

void Label::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(const Color& color) {
    highlightedTextColor_ = color;
    // The colour shows only while highlighted, so setting it at other times needs no redraw.
    if (highlighted_) setNeedsDisplay();
}

void Label::setShadowColor(const Color& color) {
    shadowColor_ = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(Size offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    numberOfLines_ = lines;
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSizeToFitWidth_ = adjusts;
    setNeedsDisplay();
}

void Label::setMinimumFontSize(double size) {
    minimumFontSize_ = size;
    setNeedsDisplay();
}

Size Label::sizeThatFits(Size size) const {
    if (numberOfLines_ == 1) return sizeWithFont(std::string(labelFirstLine(text_)), *font_);
    // 1e9 stands for unlimited, for the height as for a width of zero or less, so an empty size
    // measures the text unwrapped. Three lines of a 20-point line height allow 60.
    double height = numberOfLines_ > 0 ? font_->lineHeight() * numberOfLines_ : 1e9;
    return sizeWithFont(text_, *font_, {size.width > 0 ? size.width : 1e9, height}, LineBreakMode::WordWrap);
}

void Label::drawRect(GraphicsContext& context, const Rect&) {
    if (text_.empty()) return;
    std::string text = numberOfLines_ == 1 ? std::string(labelFirstLine(text_)) : text_;
    Rect box = bounds();
    auto font = font_;
    LineBreakMode mode = lineBreakMode_;
    Size size;
    if (numberOfLines_ == 1) {
        // Starts at the full size and is passed by address to the measuring call; the font drawn
        // with is then made at the size it holds. font_ itself stays as set, so a later draw in a
        // wider box starts from the full size again.
        double fontSize = font_->pointSize();
        if (adjustsFontSizeToFitWidth_) {
            size = sizeWithFont(text, *font_, minimumFontSize_, &fontSize, box.width(), mode);
            font = font_->fontWithSize(fontSize);
        } else {
            size = sizeWithFont(text, *font_, {box.width(), font_->lineHeight()}, mode);
        }
        // A single line has nowhere to wrap to, so a wrapping mode serves for the measuring above
        // but the text is drawn clipped.
        if (wrapsLines(mode)) mode = LineBreakMode::Clip;
    } else {
        double maxHeight = numberOfLines_ > 0 ? font_->lineHeight() * numberOfLines_ : box.height();
        // The smaller limit wins: three lines of 20 points ask for 60, but a box 50 high allows
        // 50.
        size = sizeWithFont(text, *font_, {box.width(), std::min(maxHeight, box.height())}, LineBreakMode::WordWrap);
    }
    // Centres the measured height: text 20 high in a box 44 high starts 12 below the top. The
    // width stays the box's, which leaves room for the alignment to act.
    Rect textRect{box.minX(), box.minY() + (box.height() - size.height) / 2, box.width(), size.height};
    context.setFillColor(highlighted_ ? highlightedTextColor_ : textColor_);
    std::optional<TextShadow> shadow;
    if (!shadowColor_.isClear()) shadow = TextShadow{shadowColor_, shadowOffset_};
    // Lines that do not all fit end in the truncation the mode asks for.
    if (numberOfLines_ == 1) {
        drawInRect(context, text, textRect, *font, mode, alignment_, shadow);
    } else {
        drawWrappedInRect(context, text, textRect, *font, mode, alignment_, shadow);
    }
}

}  // namespace hv
