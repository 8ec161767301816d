/*
 * Draws and edits one line of text held in three forms: the stored text, that text with an input
 * method's composition, and the shown text, which is bullets when secure. Touches lead from a
 * shown position back to a stored byte through byteAtPoint; drawing goes the other way through
 * shownX. Editing starts in becomeFirstResponder and stops in finishEditing, which restores the
 * unscrolled state. Typed changes ask the delegate in makeChange, and textChanged then redraws and
 * sends ValueChanged. Caret, selection, drawing and touches share one scroll offset, so they agree
 * on where the text stands.
 */
#include "TextField.h"

#include <algorithm>

#include "GraphicsContext.h"
#include "StringDrawing.h"
#include "TextLayout.h"
#include "TextLayoutCache.h"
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
// The text views' highlight.
const Color kTextFieldSelectionColor = Color::rgb255(181, 213, 255);

// One bullet per character (not per UTF-8 byte).
std::string bullets(const std::string& text) {
    std::string dots;
    for (unsigned char c : text) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and add nothing: "aé" is 61 C3 A9,
        // so A9 is skipped and two bullets come out.
        if ((c & 0xC0) != 0x80) dots += "\u2022";
    }
    return dots;
}

}  // namespace

TextField::TextField(const Rect& frame)
    : Control(frame), TextInput(EditableText::Lines::One), font_(Font::systemFontOfSize(17)) {}

// A change made by the program: it sends no ValueChanged and does not ask the delegate, unlike
// typing.
void TextField::setText(const std::string& text) {
    editable().setText(text);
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
    // The style's value is the index, so the names must stand in the order of the enum.
    static const char* const kBorderNames[] = {"None", "Line", "Bezel", "RoundedRect"};
    std::string state = traits_.described();
    if (borderStyle_ == TextBorderStyle::None) return state;
    return state + (state.empty() ? "" : " ") + "border=" + kBorderNames[int(borderStyle_)];
}

std::string TextField::shownText() const {
    std::string composed = editableText().composedText();
    return secure_ ? bullets(composed) : composed;
}

// A secure field shows a bullet (three bytes) for each character.
size_t TextField::shownIndex(size_t composed) const {
    if (!secure_) return composed;
    // Counts the bullets before the index: in a secure "aé", byte 3 (the end) stands at shown byte
    // 6.
    return bullets(editableText().composedText().substr(0, composed)).size();
}

size_t TextField::composedIndexOfShown(size_t shown) const {
    if (!secure_) return shown;
    std::string composed = editableText().composedText();
    // Takes the number of whole bullets before the position, then walks over that many characters.
    // In a secure "aé", shown byte 3 gives one character, and the walk stops at byte 1, where the
    // é starts; shown byte 6 runs to the end, byte 3.
    size_t characters = shown / bullets(" ").size(), at = 0;
    for (; at < composed.size(); ++at) {
        bool starts = (static_cast<unsigned char>(composed[at]) & 0xC0) != 0x80;
        // The count goes down at a character's first byte only, so the result does not fall inside
        // a character.
        if (starts && characters-- == 0) break;
    }
    return at;
}

std::shared_ptr<const TextLayout> TextField::shownLayout() const {
    return TextLayoutCache::shared().layout(shownText(), *font_);
}

double TextField::shownX(size_t composed) const {
    return shownLayout()->caretRectAt(shownIndex(composed)).minX();
}

bool TextField::isClearButtonShown() const {
    // An empty field has nothing to clear, so no mode shows the button, not even Always.
    if (text().empty()) return false;
    switch (clearButtonMode_) {
        case TextFieldViewMode::Always: return true;
        case TextFieldViewMode::WhileEditing: return editing_;
        case TextFieldViewMode::UnlessEditing: return !editing_;
        default: return false;
    }
}

Rect TextField::clearButtonRect() const {
    // The empty rectangle is how textRect and drawClearButton learn that there is no button.
    if (!isClearButtonShown()) return {};
    Rect b = bounds();
    // In a field 200 wide and 31 high the button stands at x 175 (200 - 6 - 19) and y 6 (15.5 -
    // 9.5).
    return {b.maxX() - kTextFieldMargin - kClearButtonSize, b.midY() - kClearButtonSize / 2, kClearButtonSize, kClearButtonSize};
}

size_t TextField::byteAtPoint(Point point) const {
    Rect box = textRect();
    // The scroll is added to get from the field's x to the text's. The y is fixed at the middle of
    // the line, so a touch above or below the text still finds the character at its x.
    Point inText{point.x - box.minX() + scrollOffset(box), font_->lineHeight() / 2};
    size_t shown = shownLayout()->indexAtPoint(inText);
    // Two steps back: from bullets to the composed text, then from there to the stored text, which
    // lacks the composition.
    return editableText().textIndex(composedIndexOfShown(shown));
}

// While editing, a press in the text places the caret and a drag from it
// selects.
bool TextField::beginTracking(const Touch& touch) {
    Point point = touch.locationInView(this);
    selecting_ = editing_ && !clearButtonRect().contains(point);
    if (selecting_) {
        editable().placeCaret(byteAtPoint(point));
        caretMoved();
    }
    return true;
}

void TextField::continueTracking(const Touch& touch) {
    if (!selecting_ || !editing_) return;
    // The true extends the selection from where the press put the caret instead of dropping it.
    editable().placeCaret(byteAtPoint(touch.locationInView(this)), true);
    caretMoved();
}

// A tap that begins the editing puts the caret where it landed, as the
// text showed before the editing scrolled it.
void TextField::endTracking(const Touch& touch) {
    // Cleared before any return below, so that a touch lifted outside leaves no selection under
    // way. A press that selected has already placed the caret and needs nothing more.
    bool selected = std::exchange(selecting_, false);
    if (!touchInside(touch) || selected) return;
    Point point = touch.locationInView(this);
    if (clearButtonRect().contains(point)) {
        // Clearing does not begin the editing, so a field whose button shows while it is idle
        // stays idle.
        if (!delegate_.shouldClear || delegate_.shouldClear(*this)) changeText("");
        return;
    }
    if (editing_) return;
    // Must be read before the editing begins: becomeFirstResponder puts the caret at the end,
    // which scrolls a long text and would make the same point mean another byte.
    size_t tapped = byteAtPoint(point);
    // A field that carries a picker of its own panel begins without editing.
    if (!becomeFirstResponder() || !editing_) return;
    editable().placeCaret(tapped);
    caretMoved();
}

bool TextField::becomeFirstResponder() {
    if (editing_) return true;
    if (delegate_.shouldBeginEditing && !delegate_.shouldBeginEditing(*this)) return false;
    // The state changes only once the focus is taken, so a refusal leaves the field as it was.
    if (!takeFocus(*this, inputView_)) return false;
    editing_ = true;
    editable().placeCaret(text().size());
    // What Escape restores until Return keeps a newer text.
    keepText();
    caret_.show();
    setNeedsDisplay();
    // Told last, when the caret and the kept text are set. The delegate may end the editing right
    // here, and the result is still true, so endTracking looks at editing_ as well.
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
    // Holds the field until the end of the method, as the actions sent by changeText may drop its
    // last other owner.
    auto alive = weak_from_this().lock();
    if (text() != keptText_) changeText(keptText_);
    // Does nothing if those actions have already ended the editing, so the end is told once.
    finishEditing(EditingEnd::Cancelled);
}

void TextField::finishEditing(EditingEnd end) {
    if (!editing_) return;
    // Cleared first, so that a nested call from releaseFocus or the delegate returns at the check
    // above.
    editing_ = false;
    // Text still being composed is dropped, not added to the stored text.
    editable().setComposition({}, 0);
    scroll_ = 0;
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
        // Keeps the field alive for keepText, which runs after the delegate.
        auto alive = weak_from_this().lock();
        if (delegate_.shouldReturn) delegate_.shouldReturn(*this);
        keepText();
        return;
    }
    if (editing_) typeText(text);
}

void TextField::deleteBackward() {
    if (editing_) deleteBackwardInText();
}

void TextField::makeChange(const EditableText::Change& change) {
    // The range is worked out before the change is applied, since it counts units of the old text.
    if (delegate_.shouldChangeCharacters && !delegate_.shouldChangeCharacters(*this, utf16Range(change), change.replacement))
        return;
    editable().apply(change);
    textChanged();
}

void TextField::changeText(std::string text) {
    editable().setText(std::move(text));
    textChanged();
}

void TextField::textChanged() {
    if (editing_) caret_.show();
    setNeedsDisplay();
    // Sent last, as an action may read the field or change it again.
    sendActionsForControlEvents(ValueChanged);
}

void TextField::caretMoved() {
    if (editing_) caret_.show();
    setNeedsDisplay();
}

void TextField::drawBorder(GraphicsContext& context) const {
    if (borderStyle_ == TextBorderStyle::None) return;
    // A 1-point line is centred on its path, so half a point inward it fills the outermost pixel
    // row instead of straddling two.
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
    // The text ends one margin before the button, or before the edge without one. In a field 200
    // wide that is 169 or 194, so the text is 163 or 188 wide.
    double right = clear.isEmpty() ? b.maxX() - kTextFieldMargin : clear.minX() - kTextFieldMargin;
    // A field too narrow for its margins gets width 0, not a negative one.
    return {b.minX() + kTextFieldMargin, b.midY() - lineHeight / 2, std::max(0.0, right - b.minX() - kTextFieldMargin),
            lineHeight};
}

// Each call keeps the caret in view from where the text stood: the caret
// left of the box brings its left edge there, right of it its right edge.
// The caret's room counts, and no more is scrolled than the text needs.
double TextField::scrollOffset(const Rect& textRect) const {
    if (!editing_) return 0;
    double caret = shownX(editableText().composedCaret());
    double width = shownLayout()->size().width;
    // Say the box is 100 wide, the caret 2 and scroll_ 0. A caret at 150 gives 52 (150 + 2 - 100).
    // Moved to 80 it is still in view and 52 stays; moved to 30 it gives 30.
    double offset = std::max(std::min(scroll_, caret), caret + Caret::kWidth - textRect.width());
    // The upper limit pulls the text back after a deletion: 120 points of text in that box scroll
    // by 22 at most. The inner max keeps the limit from falling below 0, as std::clamp requires.
    scroll_ = std::clamp(offset, 0.0, std::max(0.0, width + Caret::kWidth - textRect.width()));
    return scroll_;
}

Rect TextField::caretRect() const {
    if (!editing_) return {};
    Rect box = textRect();
    double offset = scrollOffset(box);
    return {box.minX() + shownX(editableText().composedCaret()) - offset, box.minY(), Caret::kWidth, box.height()};
}

Rect TextField::selectionRect() const {
    const EditableText& edited = editableText();
    if (!editing_ || !edited.hasSelection()) return {};
    Rect box = textRect();
    double offset = scrollOffset(box);
    double from = shownX(edited.composedIndex(edited.selectionStart()));
    double to = shownX(edited.composedIndex(edited.selectionEnd()));
    // A selection reaching past the scrolled box is cut to the part in view.
    return Rect{box.minX() + from - offset, box.minY(), to - from, box.height()}.intersection(box);
}

void TextField::drawRect(GraphicsContext& context, const Rect&) {
    drawBorder(context);
    Rect box = textRect();
    double offset = scrollOffset(box);
    std::string shown = shownText();
    context.saveGState();
    context.clipToRect(box);
    // The highlight is filled before the text, which would otherwise be covered.
    if (Rect selected = selectionRect(); !selected.isEmpty()) {
        context.setFillColor(kTextFieldSelectionColor);
        context.fillRect(selected);
    }
    context.setFillColor(shown.empty() ? Color::white(0.7) : textColor_);
    // The left edge moves out by the offset and the width grows by as much, so the right edge
    // stays at the box's: at x 6, 163 wide and scrolled by 52, the text is drawn from -46 with
    // width 215, up to 169.
    drawInRect(context, shown.empty() ? placeholder_ : shown,
               {box.minX() - offset, box.minY(), box.width() + offset, box.height()}, *font_, LineBreakMode::Clip);
    drawCompositionUnderline(context, box.minX() - offset, box);
    context.restoreGState();
    if (editing_) caret_.draw(context, caretRect(), textColor_);
    drawClearButton(context);
}

// As GTK underlines what an input method composes: a line of the text's
// colour under its characters.
void TextField::drawCompositionUnderline(GraphicsContext& context, double left, const Rect& box) const {
    const EditableText& edited = editableText();
    if (edited.composition().empty()) return;
    // The composition stands at the caret, so the bytes before it are the same in the stored and
    // the composed text, and the caret serves as an index into both.
    double from = shownX(edited.caret());
    double to = shownX(edited.caret() + edited.composition().size());
    // Rounded down to a whole pixel row, then one lower: a baseline at 19.75 puts the line at 20,
    // where it stays sharp.
    double below = std::floor(box.minY() + shownLayout()->baseline()) + 1;
    context.setFillColor(textColor_);
    context.fillRect({left + from, below, to - from, 1});
}

void TextField::drawClearButton(GraphicsContext& context) const {
    Rect clear = clearButtonRect();
    if (clear.isEmpty()) return;
    context.setFillColor(kClearButtonColor);
    context.beginPath();
    // A radius of half the side turns the square into a disc.
    context.addRoundedRect(clear, kClearButtonSize / 2);
    context.fillPath();
    Point middle{clear.midX(), clear.midY()};
    context.setStrokeColor(Color::whiteColor());
    context.setLineWidth(kClearCrossWidth);
    context.setLineCap(LineCap::Round);
    context.beginPath();
    // With y growing downward, slope 1 draws the arm from top left to bottom right, and -1 the one
    // from bottom left to top right.
    for (double slope : {1.0, -1.0}) {
        context.moveTo({middle.x - kClearCrossReach, middle.y - slope * kClearCrossReach});
        context.addLineTo({middle.x + kClearCrossReach, middle.y + slope * kClearCrossReach});
    }
    context.strokePath();
}

}  // namespace hv
