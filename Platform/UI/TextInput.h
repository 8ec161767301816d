#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "EditableText.h"
#include "Geometry.h"
#include "Platform/Foundation/Range.h"

namespace hv {

struct PressedKey;
class View;

// What text fields and text views share: being the first responder of
// their window (which shows the keyboard), the text they edit
// (EditableText), and what reaches them while they edit: the editing keys
// and the desktop's input method, as the window passes them on. The keys
// are GTK's entry's: Left and Right by a character, Home and End to the
// line's ends, each with Shift to select; Ctrl+A selects all; BackSpace and
// Delete delete the selection, else a character back or forward; Ctrl+C,
// Ctrl+X and Ctrl+V (and Ctrl+Insert, Shift+Delete, Shift+Insert) copy,
// cut and paste through the general pasteboard, the desktop's clipboard; a
// secure field copies and cuts nothing.
class TextInput {
public:
    virtual ~TextInput() = default;

    // Editing now: keys and the input method reach it.
    virtual bool isEditingText() const = 0;
    virtual bool isSecureTextEntry() const { return false; }
    // A key pressed while it edits; whether it took it (the window's
    // shortcuts have the others). Typing, BackSpace, Return and Escape come
    // as the responder's own calls.
    bool pressKey(const PressedKey& key);
    // Text committed by an input method (or typed): cleaned, in place of the selection.
    void typeText(std::string_view text);
    // What an input method composes now, and its cursor in it (bytes).
    void setComposition(std::string composition, size_t caret);
    // The text around the caret, as an input method asks for it, and the
    // caret's byte in it; false for a secure field, which tells none.
    bool surroundingText(std::string& text, size_t& caret) const;
    // An input method's deletion around the caret, in characters.
    void deleteSurrounding(long offset, long count);
    // Where the caret stands, in the window's coordinates (empty while not
    // editing): an input method's window shows beside it.
    virtual Rect caretRectInWindow() const = 0;

    const EditableText& editableText() const { return editable_; }

protected:
    explicit TextInput(EditableText::Lines lines) : editable_(lines) {}
    EditableText& editable() { return editable_; }
    // Asks the delegate about the change and makes it, telling whoever
    // listens; the delegate may refuse it.
    virtual void makeChange(const EditableText::Change& change) = 0;
    // The caret or the selection moved, or the composition changed: shown
    // again, the caret lit and in view.
    virtual void caretMoved() = 0;
    void deleteBackwardInText();
    // The change's bytes as a range of the text in UTF-16 units, as delegates count.
    Range utf16Range(const EditableText::Change& change) const;

    // Makes the view its window's first responder and shows the keyboard,
    // or the input view in its place; false when it is in no window.
    static bool takeFocus(View& view, std::shared_ptr<View> inputView = nullptr);
    static void releaseFocus(View& view);

private:
    void move(EditableText::Move move, bool extend);
    void copySelection() const;
    void cutSelection();
    void paste();
    void makeIfAny(const std::optional<EditableText::Change>& change);

    EditableText editable_;
};

}  // namespace hv
