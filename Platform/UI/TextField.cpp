#include "TextField.h"

#include <algorithm>

#include "GraphicsContext.h"
#include "StringDrawing.h"
#include "Touch.h"

namespace hv {

namespace {

constexpr double kClearButtonSize = 19;
constexpr double kTextFieldMargin = 6;
constexpr double kRoundedBorderRadius = 7;
// A mid grey carries the white cross on a light field and still shows on a dark one.
const Color kClearButtonColor = Color::white(0.6);
// How far the cross's arms reach from the button's middle, and how thick they are.
constexpr double kClearCrossReach = 4;
constexpr double kClearCrossWidth = 1.75;

// One bullet per character (not per UTF-8 byte).
std::string bullets(const std::string& text) {
    std::string dots;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) dots += "\u2022";
    }
    return dots;
}

}  // namespace

TextField::TextField(const Rect& frame) : Control(frame), font_(Font::systemFontOfSize(17)) {}

void TextField::setText(const std::string& text) {
    text_ = text;
    setNeedsDisplay();
}

void TextField::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    setNeedsDisplay();
}

void TextField::setFont(std::shared_ptr<Font> font) {
    font_ = std::move(font);
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    setNeedsDisplay();
}

void TextField::setUpAsSearchEntry(const std::string& placeholder) {
    setPlaceholder(placeholder);
    setBorderStyle(TextBorderStyle::None);
    setReturnKeyType(ReturnKeyType::Search);
    setClearButtonMode(TextFieldViewMode::WhileEditing);
    setAutocorrectionType(TextAutocorrectionType::No);
    setAutocapitalizationType(TextAutocapitalizationType::None);
}

std::string TextField::dumpedState() const {
    static const char* const kBorderNames[] = {"None", "Line", "Bezel", "RoundedRect"};
    std::string state = traits_.described();
    if (borderStyle_ == TextBorderStyle::None) return state;
    return state + (state.empty() ? "" : " ") + "border=" + kBorderNames[int(borderStyle_)];
}

std::string TextField::shownText() const { return secure_ ? bullets(text_) : text_; }

bool TextField::isClearButtonShown() const {
    if (text_.empty()) return false;
    switch (clearButtonMode_) {
        case TextFieldViewMode::Always: return true;
        case TextFieldViewMode::WhileEditing: return editing_;
        case TextFieldViewMode::UnlessEditing: return !editing_;
        default: return false;
    }
}

Rect TextField::clearButtonRect() const {
    if (!isClearButtonShown()) return {};
    Rect b = bounds();
    return {b.maxX() - kTextFieldMargin - kClearButtonSize, b.midY() - kClearButtonSize / 2, kClearButtonSize, kClearButtonSize};
}

void TextField::endTracking(const Touch& touch) {
    if (!touchInside(touch)) return;
    if (clearButtonRect().contains(touch.locationInView(this))) {
        if (!delegate_.shouldClear || delegate_.shouldClear(*this)) changeText("");
        return;
    }
    becomeFirstResponder();
}

bool TextField::becomeFirstResponder() {
    if (editing_) return true;
    if (delegate_.shouldBeginEditing && !delegate_.shouldBeginEditing(*this)) return false;
    if (!takeFocus(*this, inputView_)) return false;
    editing_ = true;
    keepText();
    caret_.show();
    setNeedsDisplay();
    if (delegate_.didBeginEditing) delegate_.didBeginEditing(*this);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!editing_) return true;
    if (delegate_.shouldEndEditing && !delegate_.shouldEndEditing(*this)) return false;
    forceEndEditing();
    return true;
}

void TextField::forceEndEditing() { finishEditing(EditingEnd::Committed); }

// The restored text's actions may end the editing themselves, or close
// what holds the field.
void TextField::cancelEditing() {
    if (!editing_) return;
    auto alive = weak_from_this().lock();
    if (text_ != keptText_) changeText(keptText_);
    finishEditing(EditingEnd::Cancelled);
}

void TextField::finishEditing(EditingEnd end) {
    if (!editing_) return;
    editing_ = false;
    caret_.hide();
    releaseFocus(*this);
    setNeedsDisplay();
    if (delegate_.didEndEditing) delegate_.didEndEditing(*this, end);
}

// Return keeps the text whatever the delegate answers: most act on it and
// answer no, so that nothing is inserted. The delegate may close what holds
// the field.
void TextField::insertText(const std::string& text) {
    if (text == "\n") {
        auto alive = weak_from_this().lock();
        if (delegate_.shouldReturn) delegate_.shouldReturn(*this);
        keepText();
        return;
    }
    if (delegate_.shouldChangeCharacters && !delegate_.shouldChangeCharacters(*this, text)) return;
    changeText(text_ + text);
}

void TextField::deleteBackward() {
    if (text_.empty()) return;
    if (delegate_.shouldChangeCharacters && !delegate_.shouldChangeCharacters(*this, "")) return;
    std::string shorter = text_;
    removeLastCharacter(shorter);
    changeText(shorter);
}

void TextField::changeText(std::string text) {
    text_ = std::move(text);
    if (editing_) caret_.show();
    setNeedsDisplay();
    sendActionsForControlEvents(ValueChanged);
}

void TextField::drawBorder(GraphicsContext& context) const {
    if (borderStyle_ == TextBorderStyle::None) return;
    Rect edge = bounds().insetBy(0.5, 0.5);
    bool rounded = borderStyle_ == TextBorderStyle::RoundedRect;
    context.beginPath();
    if (rounded) {
        context.addRoundedRect(edge, kRoundedBorderRadius);
        context.setFillColor(Color::whiteColor());
        context.fillPath();
        context.beginPath();
        context.addRoundedRect(edge, kRoundedBorderRadius);
    } else {
        context.addRect(edge);
    }
    context.setStrokeColor(borderStyle_ == TextBorderStyle::Line ? Color::black() : Color::white(0.6));
    context.setLineWidth(borderStyle_ == TextBorderStyle::Bezel ? 2 : 1);
    context.strokePath();
}

Rect TextField::textRect() const {
    Rect b = bounds();
    double lineHeight = font_->lineHeight();
    Rect clear = clearButtonRect();
    double right = clear.isEmpty() ? b.maxX() - kTextFieldMargin : clear.minX() - kTextFieldMargin;
    return {b.minX() + kTextFieldMargin, b.midY() - lineHeight / 2, std::max(0.0, right - b.minX() - kTextFieldMargin),
            lineHeight};
}

double TextField::shownTextWidth() const { return text_.empty() ? 0 : sizeWithFont(shownText(), *font_).width; }

// The caret's room counts: it stands after the text's last character.
double TextField::scrollOffset(const Rect& textRect) const {
    if (!editing_) return 0;
    return std::max(0.0, shownTextWidth() + Caret::kWidth - textRect.width());
}

Rect TextField::caretRect() const {
    if (!editing_) return {};
    Rect box = textRect();
    return {box.minX() + shownTextWidth() - scrollOffset(box), box.minY(), Caret::kWidth, box.height()};
}

void TextField::drawRect(GraphicsContext& context, const Rect&) {
    drawBorder(context);
    Rect box = textRect();
    double offset = scrollOffset(box);
    context.setFillColor(text_.empty() ? Color::white(0.7) : textColor_);
    context.saveGState();
    context.clipToRect(box);
    drawInRect(context, text_.empty() ? placeholder_ : shownText(),
               {box.minX() - offset, box.minY(), box.width() + offset, box.height()}, *font_, LineBreakMode::Clip);
    context.restoreGState();
    if (editing_) caret_.draw(context, caretRect(), textColor_);
    drawClearButton(context);
}

void TextField::drawClearButton(GraphicsContext& context) const {
    Rect clear = clearButtonRect();
    if (clear.isEmpty()) return;
    context.setFillColor(kClearButtonColor);
    context.beginPath();
    context.addRoundedRect(clear, kClearButtonSize / 2);
    context.fillPath();
    Point middle{clear.midX(), clear.midY()};
    context.setStrokeColor(Color::whiteColor());
    context.setLineWidth(kClearCrossWidth);
    context.setLineCap(LineCap::Round);
    context.beginPath();
    for (double slope : {1.0, -1.0}) {
        context.moveTo({middle.x - kClearCrossReach, middle.y - slope * kClearCrossReach});
        context.addLineTo({middle.x + kClearCrossReach, middle.y + slope * kClearCrossReach});
    }
    context.strokePath();
}

}  // namespace hv
