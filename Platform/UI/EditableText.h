#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hv {

// The text a field or a text view edits, as GTK's entry edits it: a caret
// that stands between characters as the reader sees them (a letter with its
// accents, an emoji with its modifiers: Pango's cursor positions), a
// selection from an anchor to the caret, and what an input method is
// composing at the caret, shown there but not yet part of the text. Offsets
// are bytes of the UTF-8 text.
//
// Every text that goes in passes through clean(), whether typed, committed
// by an input method, pasted or typed by a script, so no control character
// ever reaches the text: in one line, a line break or a tab inside the text
// becomes a space and those at its ends go; in many lines, every line
// break becomes "\n" and tabs stay; every other control character (C0, DEL,
// C1) goes, and a byte that is no UTF-8 becomes U+FFFD.
//
// A change is first described (Change), so that the owner can ask its
// delegate, then applied. Main thread only.
class EditableText {
public:
    enum class Lines { One, Many };
    // The bytes from..to of the text replaced by the replacement.
    struct Change {
        size_t from;
        size_t to;
        std::string replacement;
    };
    enum class Move { Left, Right, LineStart, LineEnd };

    explicit EditableText(Lines lines) : lines_(lines) {}

    // A one-line text holds at most this many characters (code points), as
    // GTK's entry holds a bounded text: what is typed or pasted past them is
    // cut there, at a cursor position, so that every key is answered at once
    // and the line draws legibly. A text the program sets is not cut.
    static constexpr size_t kOneLineLimit = 4096;

    // Of a long text only the first characters kept, as many as enough
    // (after those a line drops at its start), are cleaned: the rest is not
    // read.
    static std::string clean(std::string_view text, Lines lines, size_t enough = SIZE_MAX);

    const std::string& text() const { return text_; }
    // The caret goes to the end, nothing is selected, a composition goes.
    void setText(std::string text);

    size_t caret() const { return caret_; }
    size_t anchor() const { return anchor_; }
    bool hasSelection() const { return caret_ != anchor_; }
    size_t selectionStart() const { return std::min(caret_, anchor_); }
    size_t selectionEnd() const { return std::max(caret_, anchor_); }
    std::string selectedText() const;

    // The caret to the cursor position at or before the byte; extending
    // keeps the anchor where it is (a Shift key, a drag).
    void placeCaret(size_t byte, bool extend = false);
    // Without extending, a selection collapses to the side moved to, as
    // GTK's entry does.
    void move(Move move, bool extend);
    void selectAll();

    // The text typed (cleaned, and in one line cut to the limit) in place of
    // the selection; none when it changes nothing.
    std::optional<Change> typing(std::string_view typed) const;
    // The selection, else one cursor position back (or one character,
    // where Pango says BackSpace takes only the last one) or forward.
    std::optional<Change> backwardDeletion() const;
    std::optional<Change> forwardDeletion() const;
    // An input method's deletion around the caret, in characters (before it
    // when offset is negative).
    std::optional<Change> surroundingDeletion(long offset, long count) const;
    // Makes the change: the caret after the replacement, nothing selected.
    void apply(const Change& change);

    // What an input method composes at the caret, and its own cursor in it
    // (bytes of the composition).
    const std::string& composition() const { return composition_; }
    size_t compositionCaret() const { return compositionCaret_; }
    void setComposition(std::string composition, size_t caret);
    // The text with the composition at the caret, and where a byte of the
    // text and the caret stand in it.
    std::string composedText() const;
    size_t composedIndex(size_t byte) const;
    size_t composedCaret() const { return caret_ + compositionCaret_; }
    // The byte of the text at a byte of the composed text (the caret
    // inside the composition).
    size_t textIndex(size_t composed) const;

private:
    size_t previousPosition(size_t byte) const;
    size_t nextPosition(size_t byte) const;
    // Where the caret stays by itself: at or before the byte.
    size_t positionAtOrBefore(size_t byte) const;
    size_t lineStart(size_t byte) const;
    size_t lineEnd(size_t byte) const;
    // Only when the selection or the text differs: a change that would
    // change nothing is none.
    static std::optional<Change> changeUnlessEmpty(Change change);
    // What fits of a typed text in one line in place of the selection.
    std::string fittingOneLine(std::string_view raw) const;

    Lines lines_;
    std::string text_;
    size_t caret_ = 0;
    size_t anchor_ = 0;
    std::string composition_;
    size_t compositionCaret_ = 0;
};

}  // namespace hv
