/*
 * Shows long text in a scrolling view and lets the user edit it or select and copy from it.
 * textChanged cuts the shown text, which includes any composition, into blocks and records their
 * bytes and heights; drawing, hit testing and caret placement rely on blocks_, so it must run
 * after a change of text, font, width or composition. Two selections exist: selection_, in UTF-16
 * units, while not editing, and the one in EditableText, in bytes, while editing. User edits come
 * in through makeChange, where the delegate can refuse them.
 */
#include "TextView.h"

#include <algorithm>
#include <cctype>

#include "GraphicsContext.h"
#include "MenuController.h"
#include "PanGestureRecognizer.h"
#include "Pasteboard.h"
#include "StringDrawing.h"
#include "TextLayout.h"
#include "Touch.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Utf8.h"

namespace hv {

namespace {

constexpr double kTextViewMargin = 8;
// Laying out a text costs more than its length: 600 KB at once takes ten
// seconds, in blocks of about 4 KB a twentieth of that.
constexpr size_t kTextViewBlockLength = 4000;
// Two clicks this close make a double click.
constexpr TimeInterval kTextViewDoubleClickTime = 0.4;
const Color kTextViewSelectionColor = Color::rgb255(181, 213, 255);

// The byte where the UTF-16 unit at index starts (the text's end past it).
size_t textViewByteOfUnit(const std::string& text, size_t unit) {
    // Walks whole characters, a four-byte one counting as two units and a malformed step as one.
    // In "a", an emoji, "b", unit 3 is byte 5; unit 2, inside the pair, gives 5 as well, so a
    // character is not split.
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* at = begin;
    for (size_t units = 0; at < end && units < unit;) {
        Utf8Step step = utf8StepAt(at, end);
        units += step.wellFormed && step.length == 4 ? 2 : 1;
        at += step.length;
    }
    return size_t(at - begin);
}

// What a double click takes for a word: anything but blanks and ASCII
// punctuation, so names in any script stay whole.
bool textViewIsWordByte(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || std::isalnum(byte) || c == '\'' || c == '_';
}


}  // namespace

TextView::TextView(const Rect& frame)
    : ScrollView(frame), TextInput(EditableText::Lines::Many), font_(Font::systemFontOfSize(17)) {}

void TextView::setText(const std::string& text) {
    editable().setText(text);
    // The old range counted units of the old text and means nothing in the new one.
    selection_ = Range::none();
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

void TextView::setEditable(bool editable) {
    // This flag is the view's own; the text of the same name in TextInput is reached through
    // editable(). The pan recognizer is on only while touches don't select, so it is set again
    // whenever a flag changes.
    editable_ = editable;
    panGestureRecognizer().setEnabled(!selectsByTouch());
}

void TextView::setSelectable(bool selectable) {
    selectable_ = selectable;
    panGestureRecognizer().setEnabled(!selectsByTouch());
}

void TextView::setSelectedRange(Range range) {
    size_t length = utf16Length(text());
    if (range.isNotFound() || range.location >= length || range.length == 0) {
        range = Range::none();
    } else {
        // With a text of 10 units, a range of 5 from 8 is cut to 2. Subtracting from length, known
        // to be above location, avoids a sum that could overflow.
        range.length = std::min(range.length, length - range.location);
    }
    if (range == selection_) return;
    selection_ = range;
    setNeedsDisplay();
}

std::string TextView::selectedText() const {
    if (selection_.isNotFound()) return {};
    size_t from = textViewByteOfUnit(text(), selection_.location);
    return text().substr(from, textViewByteOfUnit(text(), selection_.end()) - from);
}

void TextView::selectByUser(Range range) {
    setSelectedRange(range);
    if (selection_.isNotFound()) return MenuController::shared().hideMenu();
    MenuController::shared().showMenu(*this);
}

void TextView::copy() {
    if (!selection_.isNotFound()) Pasteboard::general().setString(selectedText());
}

Rect TextView::selectionRect() const {
    std::vector<Rect> rects = selectionRects();
    return rects.empty() ? Rect{} : rects.front();
}

std::vector<Rect> TextView::selectionRects() const {
    if (editing_) {
        const EditableText& edited = editableText();
        if (!edited.hasSelection()) return {};
        // EditableText counts bytes of the text without the composition, while blocks_ covers the
        // shown text, so both ends are converted.
        return rectsOfBytes(edited.composedIndex(edited.selectionStart()), edited.composedIndex(edited.selectionEnd()));
    }
    if (selection_.isNotFound()) return {};
    return rectsOfBytes(textViewByteOfUnit(text(), selection_.location), textViewByteOfUnit(text(), selection_.end()));
}

const std::string& TextView::shownText() const { return editableText().composition().empty() ? text() : composed_; }

std::vector<Rect> TextView::rectsOfBytes(size_t from, size_t to) const {
    std::vector<Rect> rects;
    const std::string& shown = shownText();
    double width = bounds().width() - 2 * kTextViewMargin;
    for (const Block& block : blocks_) {
        // Past this test, to is above block.start, so the subtraction below can't wrap. For a
        // block from byte 4011 and a range 4000 to 5000, the block's own range is 0 to 989.
        if (block.start + block.length < from || block.start >= to) continue;
        TextLayout layout(shown.substr(block.start, block.length), *font_, width, LineBreakMode::WordWrap, alignment_);
        size_t start = from > block.start ? from - block.start : 0;
        for (const Rect& line : layout.rectsOfRange(start, std::min(to - block.start, block.length))) {
            rects.push_back(line.offsetBy(kTextViewMargin, kTextViewMargin + block.top));
        }
    }
    return rects;
}

std::string TextView::dumpedState() const {
    return selection_.isNotFound() ? std::string() : "selected=\"" + selectedText() + "\"";
}

size_t TextView::byteAtPoint(Point point) const {
    double y = point.y - kTextViewMargin;
    for (const Block& block : blocks_) {
        // A point below the text falls to the last block, and one above it is held at the top of
        // the first, so a drag beyond the text still finds a byte.
        if (y >= block.top + block.height && &block != &blocks_.back()) continue;
        TextLayout layout(shownText().substr(block.start, block.length), *font_, bounds().width() - 2 * kTextViewMargin,
                          LineBreakMode::WordWrap, alignment_);
        return block.start + layout.indexAtPoint({point.x - kTextViewMargin, std::max(0.0, y - block.top)});
    }
    return 0;
}

void TextView::selectBytes(size_t from, size_t to) {
    if (from > to) std::swap(from, to);
    std::string_view text = this->text();
    setSelectedRange({utf16Length(text.substr(0, from)), utf16Length(text.substr(from, to - from))});
}

void TextView::selectWordAt(size_t byte) {
    // Grows both ways from the byte. On the space of "foo bar", byte 3, the start walks back to 0
    // and the end stays, so "foo" is taken; between two blanks the range is empty and the
    // selection is cleared.
    size_t from = byte;
    const std::string& text = this->text();
    while (from > 0 && textViewIsWordByte(text[from - 1])) --from;
    size_t to = byte;
    while (to < text.size() && textViewIsWordByte(text[to])) ++to;
    selectBytes(from, to);
}

void TextView::touchesBegan(const TouchList& touches) {
    ScrollView::touchesBegan(touches);
    if (!selectsByTouch() || touches.empty()) return;
    selectionAnchor_ = byteAtPoint(touches.front()->locationInView(this));
}

void TextView::touchesMoved(const TouchList& touches) {
    ScrollView::touchesMoved(touches);
    if (!selectsByTouch() || touches.empty()) return;
    MenuController::shared().hideMenu();
    selectBytes(selectionAnchor_, byteAtPoint(touches.front()->locationInView(this)));
}

void TextView::didMoveToWindow() {
    ScrollView::didMoveToWindow();
    if (!window()) MenuController::shared().hideMenuFor(*this);
}

void TextView::textChanged() {
    // Set before shownText is called, which returns composed_ while there is a composition.
    composed_ = editableText().composition().empty() ? std::string() : editableText().composedText();
    const std::string& text = shownText();
    measuredWidth_ = bounds().width();
    double width = measuredWidth_ - 2 * kTextViewMargin;
    blocks_.clear();
    double top = 0;
    for (size_t start = 0;;) {
        // A block ends at the first newline at least kTextViewBlockLength bytes on, or at the
        // text's end, so no line is cut in two. That newline belongs to neither block: with one at
        // byte 4010, the blocks are 0 to 4010 and from 4011. An empty text still gets one block,
        // of length 0, so the caret has a place to stand.
        size_t end = std::min(text.find('\n', std::min(start + kTextViewBlockLength, text.size())), text.size());
        double height = sizeWithFont(text.substr(start, end - start), *font_, {width, 1e9}, LineBreakMode::WordWrap)
                            .height;
        blocks_.push_back({start, end - start, top, height});
        top += height;
        if (end == text.size()) break;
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
    if (!editing_) return false;
    // Editing starts with the caret at the end; placeCaretByTap moves it afterwards. editing_ must
    // be set already, or caretRect is empty.
    editable().placeCaret(text().size());
    caret_.show();
    setNeedsDisplayInRect(caretRect());
    return true;
}

bool TextView::resignFirstResponder() {
    if (!editing_) return true;
    if (delegate_.shouldEndEditing && !delegate_.shouldEndEditing(*this)) return false;
    forceEndEditing();
    return true;
}

// The delegate may end the editing itself while it is asked.
void TextView::forceEndEditing() {
    if (!editing_) return;
    editing_ = false;
    caret_.hide();
    if (!editableText().composition().empty()) {
        // An unfinished composition is dropped, not typed, and the layout goes back to the plain
        // text.
        editable().setComposition({}, 0);
        textChanged();
    }
    setNeedsDisplay();
    releaseFocus(*this);
}

Rect TextView::caretRect() const {
    if (!editing_ || blocks_.empty()) return {};
    size_t caret = editableText().composedCaret();
    // Takes the first block that doesn't end before the caret: with blocks 0 to 4010 and from
    // 4011, a caret at 4010 stands at the end of the first, one at 4011 at the start of the
    // second.
    auto block = std::find_if(blocks_.begin(), blocks_.end(),
                              [&](const Block& b) { return caret <= b.start + b.length; });
    if (block == blocks_.end()) block = std::prev(blocks_.end());
    double width = bounds().width() - 2 * kTextViewMargin;
    TextLayout layout(shownText().substr(block->start, block->length), *font_, width, LineBreakMode::WordWrap,
                      alignment_);
    Rect at = layout.caretRectAt(std::min(caret - block->start, block->length));
    // Keeps a caret at the end of a full line inside the text width; the inner max keeps clamp's
    // upper bound from going below 0 in a very narrow view.
    double x = std::clamp(at.minX(), 0.0, std::max(0.0, width - Caret::kWidth));
    return {kTextViewMargin + x, kTextViewMargin + block->top + at.minY(), Caret::kWidth, at.height()};
}

void TextView::insertText(const std::string& text) {
    if (editing_) typeText(text);
}

void TextView::deleteBackward() {
    if (editing_) deleteBackwardInText();
}

void TextView::makeChange(const EditableText::Change& change) {
    if (delegate_.shouldChangeTextInRange &&
        !delegate_.shouldChangeTextInRange(*this, utf16Range(change), change.replacement))
        return;
    editable().apply(change);
    typed();
}

void TextView::typed() {
    // caretRect reads blocks_, so the layout comes first; didChange_ is called last, when the
    // layout, caret and scrolling have caught up.
    textChanged();
    if (editing_) {
        caret_.show();
        scrollRectToVisible(caretRect());
    }
    if (didChange_) didChange_(*this);
}

// A composition changes what is laid out.
void TextView::caretMoved() {
    // composed_ still filled with no composition left means one has just ended and the layout
    // still shows it.
    if (!editableText().composition().empty() || !composed_.empty()) textChanged();
    setNeedsDisplay();
    if (!editing_) return;
    caret_.show();
    scrollRectToVisible(caretRect());
}

void TextView::touchesEnded(const TouchList& touches) {
    ScrollView::touchesEnded(touches);
    if (!selectsByTouch()) return placeCaretByTap(touches);
    if (touches.empty()) return;
    const Touch& touch = *touches.front();
    if (touch.locationInWindow != touch.startLocationInWindow) return selectByUser(selection_);
    TimeInterval now = Clock::shared().now();
    bool secondClick = now - lastTapTime_ <= kTextViewDoubleClickTime;
    // The second click resets the time so that a third starts afresh: clicks at 10.0 and 10.3 make
    // a double, and one at 10.5 is then 10.9 from the stored -0.4, a single.
    lastTapTime_ = secondClick ? -kTextViewDoubleClickTime : now;
    if (secondClick) selectWordAt(byteAtPoint(touch.locationInView(this)));
    else setSelectedRange(Range::none());
    selectByUser(selection_);
}

// Editing begins (if it may) with the caret where the tap landed.
void TextView::placeCaretByTap(const TouchList& touches) {
    std::optional<size_t> tapped;
    if (!touches.empty()) tapped = byteAtPoint(touches.front()->locationInView(this));
    if (!becomeFirstResponder() || !tapped) return;
    // The tap's byte counts in the shown text, the caret in the text without the composition.
    editable().placeCaret(editableText().textIndex(*tapped));
    caretMoved();
}

void TextView::drawRect(GraphicsContext& context, const Rect& rect) {
    context.setFillColor(kTextViewSelectionColor);
    for (const Rect& line : selectionRects()) context.fillRect(line);
    context.setFillColor(textColor_);
    const std::string& shown = shownText();
    for (const Block& block : blocks_) {
        Rect box{kTextViewMargin, kTextViewMargin + block.top, bounds().width() - 2 * kTextViewMargin, block.height};
        // Blocks wholly above or below the area to redraw are not laid out, which keeps scrolling
        // a long text cheap.
        if (box.maxY() < rect.minY() || box.minY() > rect.maxY()) continue;
        drawInRect(context, shown.substr(block.start, block.length), box, *font_, LineBreakMode::WordWrap, alignment_);
    }
    drawCompositionUnderline(context);
    if (editing_) caret_.draw(context, caretRect(), textColor_);
}

// A line under each stretch of it, at the foot of its line.
void TextView::drawCompositionUnderline(GraphicsContext& context) const {
    const EditableText& edited = editableText();
    if (edited.composition().empty()) return;
    // The composition sits at the caret in the shown text, so its bytes run from there.
    for (const Rect& line : rectsOfBytes(edited.caret(), edited.caret() + edited.composition().size()))
        context.fillRect({line.minX(), line.maxY() - 2, line.width(), 1});
}

}  // namespace hv
