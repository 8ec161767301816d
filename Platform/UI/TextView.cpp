#include "TextView.h"

#include <algorithm>

#include "GraphicsContext.h"
#include "StringDrawing.h"

namespace hv {

namespace {

constexpr double kTextViewMargin = 8;
// Laying out a text costs more than its length: 600 KB at once takes ten
// seconds, in blocks of about 4 KB a twentieth of that.
constexpr size_t kTextViewBlockLength = 4000;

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
    measuredWidth_ = bounds().width();
    double width = measuredWidth_ - 2 * kTextViewMargin;
    blocks_.clear();
    double top = 0;
    for (size_t start = 0;;) {
        size_t end = std::min(text_.find('\n', std::min(start + kTextViewBlockLength, text_.size())), text_.size());
        double height = sizeWithFont(text_.substr(start, end - start), *font_, {width, 1e9}, LineBreakMode::WordWrap)
                            .height;
        blocks_.push_back({start, end - start, top, height});
        top += height;
        if (end == text_.size()) break;
        start = end + 1;
    }
    setContentSize({bounds().width(), top + 2 * kTextViewMargin});
    setNeedsDisplay();
}

void TextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (bounds().width() != measuredWidth_) textChanged();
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

void TextView::drawRect(GraphicsContext& context, const Rect& rect) {
    context.setFillColor(textColor_);
    for (const Block& block : blocks_) {
        Rect box{kTextViewMargin, kTextViewMargin + block.top, bounds().width() - 2 * kTextViewMargin, block.height};
        if (box.maxY() < rect.minY() || box.minY() > rect.maxY()) continue;
        drawInRect(context, text_.substr(block.start, block.length), box, *font_, LineBreakMode::WordWrap, alignment_);
    }
}

}  // namespace hv
