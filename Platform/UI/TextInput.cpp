/*
 * Turns keys, committed text and input-method requests into edits of one EditableText. Whatever
 * alters the text arrives as an optional change and goes through makeIfAny to the subclass's
 * makeChange, so typing, pasting, cutting and deleting all meet the same delegate check. Caret
 * moves, selecting and compositions skip that check and end in caretMoved. Two static helpers keep
 * the window's first responder and the keyboard in step.
 */
#include "TextInput.h"

#include "PressedKey.h"
#include "Keyboard.h"
#include "Pasteboard.h"
#include "Platform/Foundation/Utf8.h"
#include "Window.h"

namespace hv {

bool TextInput::takeFocus(View& view, std::shared_ptr<View> inputView) {
    Window* window = view.window();
    if (!window) return false;
    if (View* previous = window->firstResponder(); previous && previous != &view) {
        if (!previous->resignFirstResponder()) return false;
    }
    // The previous responder has resigned by now, and resigning may hide the keyboard, as
    // releaseFocus does, so the keyboard is shown last.
    window->setFirstResponder(&view);
    Keyboard::shared().show(std::move(inputView), window);
    return true;
}

void TextInput::releaseFocus(View& view) {
    Window* window = view.window();
    if (window && window->firstResponder() == &view) window->setFirstResponder(nullptr);
    Keyboard::shared().hide();
}

// Ctrl with a key that is no editing command is left to the window's
// shortcuts, as is anything with Alt.
bool TextInput::pressKey(const PressedKey& key) {
    const std::string& name = key.name;
    if (key.alt) return false;
    if (key.control) {
        if (key.shift) return false;
        if (name == "a") {
            editable_.selectAll();
            caretMoved();
        } else if (name == "c" || name == "Insert" || name == "KP_Insert") {
            copySelection();
        } else if (name == "x") {
            cutSelection();
        } else if (name == "v") {
            paste();
        } else {
            return false;
        }
        // Taken even when nothing came of it, such as Ctrl+C without a selection, so the window's
        // shortcuts don't get it.
        return true;
    }
    if (name == "Left" || name == "KP_Left") {
        move(EditableText::Move::Left, key.shift);
    } else if (name == "Right" || name == "KP_Right") {
        move(EditableText::Move::Right, key.shift);
    } else if (name == "Home" || name == "KP_Home") {
        move(EditableText::Move::LineStart, key.shift);
    } else if (name == "End" || name == "KP_End") {
        move(EditableText::Move::LineEnd, key.shift);
    } else if ((name == "Delete" || name == "KP_Delete") && key.shift) {
        // Tested before plain Delete, whose branch ignores Shift and would delete without copying.
        cutSelection();
    } else if (name == "Delete" || name == "KP_Delete") {
        makeIfAny(editable_.forwardDeletion());
    } else if ((name == "Insert" || name == "KP_Insert") && key.shift) {
        paste();
    } else {
        return false;
    }
    return true;
}

void TextInput::move(EditableText::Move move, bool extend) {
    editable_.move(move, extend);
    caretMoved();
}

void TextInput::makeIfAny(const std::optional<EditableText::Change>& change) {
    if (change) makeChange(*change);
}

void TextInput::typeText(std::string_view text) { makeIfAny(editable_.typing(text)); }

void TextInput::deleteBackwardInText() { makeIfAny(editable_.backwardDeletion()); }

void TextInput::copySelection() const {
    if (isSecureTextEntry() || !editable_.hasSelection()) return;
    Pasteboard::general().setString(editable_.selectedText());
}

void TextInput::cutSelection() {
    if (isSecureTextEntry() || !editable_.hasSelection()) return;
    // Copied first, since the deletion takes the selection away. If makeChange refuses the
    // deletion, the text stays but the pasteboard already holds the copy.
    copySelection();
    makeIfAny(editable_.backwardDeletion());
}

void TextInput::paste() {
    if (std::optional<std::string> pasted = Pasteboard::general().string()) typeText(*pasted);
}

void TextInput::setComposition(std::string composition, size_t caret) {
    editable_.setComposition(std::move(composition), caret);
    caretMoved();
}

bool TextInput::surroundingText(std::string& text, size_t& caret) const {
    if (isSecureTextEntry()) return false;
    text = editable_.text();
    caret = editable_.caret();
    return true;
}

void TextInput::deleteSurrounding(long offset, long count) { makeIfAny(editable_.surroundingDeletion(offset, count)); }

Range TextInput::utf16Range(const EditableText::Change& change) const {
    // The change's bytes refer to the text before the change, so this must run before it is
    // applied. In "éa", deleting the "a" is bytes 2 to 3, which gives location 1 and length 1.
    std::string_view text = editable_.text();
    size_t location = utf16Length(text.substr(0, change.from));
    return {location, utf16Length(text.substr(change.from, change.to - change.from))};
}

}  // namespace hv
