/*
 * Edits UTF-8 text through byte offsets, with Pango's analysis deciding where the caret may stand;
 * that analysis is made anew from the text at each need, so no cached positions can go stale.
 * Typing and deletion only describe a Change against the present text and selection, and apply
 * carries it out, so the text must not change between the two. A composition is kept apart from
 * the text and spliced in at the caret only for showing, with composedIndex and textIndex
 * translating offsets between the two forms.
 */
#include "EditableText.h"

#include <pango/pango.h>

#include <algorithm>
#include <vector>

#include "Platform/Foundation/Utf8.h"

namespace hv {

namespace {

// A character's start (or the text's end) and what Pango says of it.
struct Stop {
    size_t byte;
    bool cursor;
    bool backspaceTakesCharacter;
};

// Pango needs well-formed text; a text that is not steps by code point.
std::vector<Stop> stopsOf(const std::string& text) {
    std::vector<Stop> stops;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (!isValidUtf8(text)) {
        for (const char* at = begin; at < end; at += utf8StepAt(at, end).length) stops.push_back({size_t(at - begin), true, false});
        stops.push_back({text.size(), true, false});
        return stops;
    }
    long characters = g_utf8_strlen(begin, long(text.size()));
    // Pango fills one entry per character and one more for the text's end. An "e", a combining
    // accent of two bytes and an "x" give stops at bytes 0, 1, 3 and 4, of which byte 1 is no
    // cursor position.
    std::vector<PangoLogAttr> attrs(size_t(characters) + 1);
    pango_get_log_attrs(begin, int(text.size()), -1, pango_language_get_default(), attrs.data(), int(attrs.size()));
    const char* at = begin;
    for (const PangoLogAttr& attr : attrs) {
        stops.push_back({size_t(at - begin), bool(attr.is_cursor_position), bool(attr.backspace_deletes_character)});
        // The last entry stands at the end, where there is no character left to step over.
        if (at < end) at = g_utf8_next_char(at);
    }
    return stops;
}

bool isLineBreak(uint32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// Tab and several line breaks fall in these ranges too, so clean tests for them before it asks
// this.
bool isControl(uint32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Whether a cut falls inside a character as the reader sees it is told by
// the characters just after it.
constexpr size_t kCutLookahead = 8;

// Code points; a byte that is no UTF-8 counts as one.
size_t characterCount(std::string_view text) {
    size_t count = 0;
    const char* end = text.data() + text.size();
    for (const char* at = text.data(); at < end; at += utf8StepAt(at, end).length) ++count;
    return count;
}

// Steps of whole characters from the byte: back when count is negative.
size_t characterStepsFrom(const std::string& text, size_t byte, long count) {
    const char* begin = text.data();
    const char* at = begin + byte;
    for (; count < 0 && at > begin; ++count) at = g_utf8_find_prev_char(begin, at);
    for (; count > 0 && at < begin + text.size(); --count) at += utf8StepAt(at, begin + text.size()).length;
    return size_t(at - begin);
}

}  // namespace

std::string EditableText::clean(std::string_view text, Lines lines, size_t enough) {
    bool oneLine = lines == Lines::One;
    std::string kept;
    // Four bytes is the longest UTF-8 character; comparing by division keeps enough * 4 from
    // overflowing when enough is SIZE_MAX.
    kept.reserve(enough <= text.size() / 4 ? enough * 4 : text.size());
    size_t counted = 0;
    const char* end = text.data() + text.size();
    const char* at = text.data();
    while (at < end && counted < enough) {
        Utf8Step step = utf8StepAt(at, end);
        uint32_t c = codePointAt(at, step);
        // A CR LF pair is taken in one step, so "a\r\nb" has one break and not two.
        bool crlf = c == '\r' && at + 1 < end && at[1] == '\n';
        at += step.length + (crlf ? 1 : 0);
        bool blank = isLineBreak(c) || c == '\t';
        // Skipped before counting, so blanks dropped at the start use up none of enough.
        if (oneLine && blank && kept.empty()) continue;
        if (isLineBreak(c)) {
            kept += '\n';
        } else if (c == '\t') {
            kept += '\t';
        } else if (!isControl(c)) {
            appendUtf8(kept, c);
        } else {
            continue;
        }
        ++counted;
    }
    if (!oneLine) return kept;
    // Those at the end go where it is the text's end.
    if (at >= end) kept.resize(kept.find_last_not_of("\n\t") + 1);
    std::replace(kept.begin(), kept.end(), '\n', ' ');
    std::replace(kept.begin(), kept.end(), '\t', ' ');
    return kept;
}

void EditableText::setText(std::string text) {
    text_ = std::move(text);
    caret_ = anchor_ = text_.size();
    composition_.clear();
    compositionCaret_ = 0;
}

std::string EditableText::selectedText() const {
    return text_.substr(selectionStart(), selectionEnd() - selectionStart());
}

// The last cursor position strictly before the byte, or 0 at the start; positionAtOrBefore differs
// in accepting the byte itself.
size_t EditableText::previousPosition(size_t byte) const {
    size_t found = 0;
    for (const Stop& stop : stopsOf(text_)) {
        if (stop.byte >= byte) break;
        if (stop.cursor) found = stop.byte;
    }
    return found;
}

size_t EditableText::nextPosition(size_t byte) const {
    for (const Stop& stop : stopsOf(text_)) {
        if (stop.byte > byte && stop.cursor) return stop.byte;
    }
    return text_.size();
}

size_t EditableText::positionAtOrBefore(size_t byte) const {
    byte = std::min(byte, text_.size());
    size_t found = 0;
    for (const Stop& stop : stopsOf(text_)) {
        if (stop.byte > byte) break;
        if (stop.cursor) found = stop.byte;
    }
    return found;
}

size_t EditableText::lineStart(size_t byte) const {
    if (lines_ == Lines::One || byte == 0) return 0;
    // The search starts one byte back because a caret just before a line break belongs to the line
    // it ends. In "ab\ncd", byte 2 gives 0 and byte 3 gives 3. Byte 0 has returned already, since
    // byte - 1 would wrap.
    size_t newline = text_.rfind('\n', byte - 1);
    return newline == std::string::npos ? 0 : newline + 1;
}

size_t EditableText::lineEnd(size_t byte) const {
    if (lines_ == Lines::One) return text_.size();
    // A failed find gives npos, the largest size_t, which min turns into the text's end.
    return std::min(text_.find('\n', byte), text_.size());
}

void EditableText::placeCaret(size_t byte, bool extend) {
    caret_ = positionAtOrBefore(byte);
    if (!extend) anchor_ = caret_;
}

void EditableText::move(Move move, bool extend) {
    // Collapsing is the whole move for Left and Right: the caret goes to the selection's edge
    // without a further step.
    bool collapse = !extend && hasSelection();
    switch (move) {
        case Move::Left: caret_ = collapse ? selectionStart() : previousPosition(caret_); break;
        case Move::Right: caret_ = collapse ? selectionEnd() : nextPosition(caret_); break;
        case Move::LineStart: caret_ = lineStart(caret_); break;
        case Move::LineEnd: caret_ = lineEnd(caret_); break;
    }
    if (!extend) anchor_ = caret_;
}

void EditableText::selectAll() {
    anchor_ = 0;
    caret_ = text_.size();
}

std::optional<EditableText::Change> EditableText::changeUnlessEmpty(Change change) {
    if (change.from == change.to && change.replacement.empty()) return std::nullopt;
    return change;
}

// A text made only of what is dropped changes nothing: not even the selection goes.
std::optional<EditableText::Change> EditableText::typing(std::string_view typed) const {
    std::string cleaned = lines_ == Lines::One ? fittingOneLine(typed) : clean(typed, lines_);
    if (cleaned.empty()) return std::nullopt;
    return Change{selectionStart(), selectionEnd(), std::move(cleaned)};
}

// Cleaned only as far as it can fit, and cut at the last cursor position
// within the room the text leaves.
std::string EditableText::fittingOneLine(std::string_view raw) const {
    std::string_view selected = std::string_view(text_).substr(selectionStart(), selectionEnd() - selectionStart());
    // The selection is about to be replaced, so its characters count as room: 4090 characters with
    // 10 selected leave 4096 - 4080 = 16. A text already past the limit without its selection
    // leaves 0, and then typing yields no change.
    size_t kept = characterCount(text_) - characterCount(selected);
    size_t room = kept < kOneLineLimit ? kOneLineLimit - kept : 0;
    std::string typed = clean(raw, Lines::One, room + kCutLookahead);
    size_t cut = characterStepsFrom(typed, 0, long(room));
    if (cut >= typed.size()) return typed;
    size_t position = 0;
    // Some characters past the cut are analysed with it, because only they show whether it splits
    // a letter. With room for 1, an "e" with a combining accent has its cut at byte 1, no cursor
    // position, so it is left out whole.
    for (const Stop& stop : stopsOf(typed.substr(0, characterStepsFrom(typed, cut, long(kCutLookahead))))) {
        if (stop.byte > cut) break;
        if (stop.cursor) position = stop.byte;
    }
    typed.resize(position);
    return typed;
}

std::optional<EditableText::Change> EditableText::backwardDeletion() const {
    if (hasSelection()) return Change{selectionStart(), selectionEnd(), {}};
    if (caret_ == 0) return std::nullopt;
    std::vector<Stop> stops = stopsOf(text_);
    auto atCaret = std::find_if(stops.begin(), stops.end(), [&](const Stop& stop) { return stop.byte == caret_; });
    // Where Pango sets this flag, only the last code point goes, so an accent can be removed and
    // its letter kept; otherwise all back to the previous cursor position goes.
    bool oneCharacter = atCaret != stops.end() && atCaret->backspaceTakesCharacter;
    size_t from = oneCharacter ? characterStepsFrom(text_, caret_, -1) : previousPosition(caret_);
    return Change{from, caret_, {}};
}

std::optional<EditableText::Change> EditableText::forwardDeletion() const {
    if (hasSelection()) return Change{selectionStart(), selectionEnd(), {}};
    // At the text's end nextPosition returns the caret itself, so the change is empty and none is
    // reported.
    return changeUnlessEmpty({caret_, nextPosition(caret_), {}});
}

std::optional<EditableText::Change> EditableText::surroundingDeletion(long offset, long count) const {
    // The offset finds the start from the caret, and the count runs forward from there: in "abcd"
    // with the caret at 3, offset -2 and count 2 remove bytes 1 to 3, "bc". A negative count
    // removes nothing.
    size_t from = characterStepsFrom(text_, caret_, offset);
    return changeUnlessEmpty({from, characterStepsFrom(text_, from, std::max(0L, count)), {}});
}

void EditableText::apply(const Change& change) {
    text_.replace(change.from, change.to - change.from, change.replacement);
    caret_ = anchor_ = change.from + change.replacement.size();
}

void EditableText::setComposition(std::string composition, size_t caret) {
    composition_ = clean(composition, Lines::One);
    // Cleaning may have shortened the composition, so the caret is held within what is left.
    compositionCaret_ = std::min(caret, composition_.size());
}

std::string EditableText::composedText() const {
    if (composition_.empty()) return text_;
    return text_.substr(0, caret_) + composition_ + text_.substr(caret_);
}

// With "abcd", the caret at 2 and "xyz" composed, byte 2 stays 2 and byte 3 becomes 6; textIndex
// takes 6 back to 3 and anything from 2 to 5 to the caret.
size_t EditableText::composedIndex(size_t byte) const { return byte <= caret_ ? byte : byte + composition_.size(); }

size_t EditableText::textIndex(size_t composed) const {
    if (composed <= caret_) return composed;
    if (composed < caret_ + composition_.size()) return caret_;
    return composed - composition_.size();
}

}  // namespace hv
