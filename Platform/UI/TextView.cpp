#include "TextView.h"

#include "GraphicsContext.h"
#include "StringDrawing.h"

namespace hv {

namespace {

constexpr double kTextViewMargin = 8;

}  // namespace

TextView::TextView(const Rect& frame) : ScrollView(frame), font_(Font::systemFontOfSize(17)) {}

void TextView::setText(const std::string& text) {
    text_ = text;
    textChanged();
}

void TextView::setFont(std::shared_ptr<Font> font) {
    font_ = std::move(font);
    textChanged();
}

void TextView::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextView::textChanged() {
    double width = bounds().width() - 2 * kTextViewMargin;
    Size size = sizeWithFont(text_, *font_, {width, 1e9}, LineBreakMode::WordWrap);
    setContentSize({bounds().width(), size.height + 2 * kTextViewMargin});
    setNeedsDisplay();
}

bool TextView::becomeFirstResponder() {
    if (!editable_ || editing_) return editing_;
    editing_ = takeFocus(*this);
    return editing_;
}

bool TextView::resignFirstResponder() {
    if (!editing_) return true;
    editing_ = false;
    releaseFocus(*this);
    return true;
}

void TextView::insertText(const std::string& text) {
    text_ += text;
    textChanged();
    if (didChange_) didChange_(*this);
}

void TextView::deleteBackward() {
    if (text_.empty()) return;
    removeLastCharacter(text_);
    textChanged();
    if (didChange_) didChange_(*this);
}

void TextView::touchesEnded(const TouchList& touches) {
    ScrollView::touchesEnded(touches);
    becomeFirstResponder();
}

void TextView::drawRect(GraphicsContext& context, const Rect&) {
    Rect content{kTextViewMargin, kTextViewMargin, bounds().width() - 2 * kTextViewMargin, contentSize().height};
    context.setFillColor(textColor_);
    drawInRect(context, text_, content, *font_, LineBreakMode::WordWrap, alignment_);
}

}  // namespace hv
