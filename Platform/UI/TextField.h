#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Caret.h"
#include "Control.h"
#include "EditingEnd.h"
#include "Font.h"
#include "Platform/Foundation/Range.h"
#include "TextInput.h"
#include "TextInputTraits.h"

namespace hv {

class TextField;
class TextLayout;

// The text field's delegate; each question left empty answers yes.
struct TextFieldDelegate {
    std::function<bool(TextField&)> shouldBeginEditing;
    std::function<void(TextField&)> didBeginEditing;
    // Not asked when the editing is cancelled: the text it had is back.
    std::function<bool(TextField&)> shouldEndEditing;
    std::function<void(TextField&, EditingEnd)> didEndEditing;
    // The text typed or pasted (empty for a deletion) replacing the range
    // of the text, in UTF-16 units; no leaves the text as it is.
    std::function<bool(TextField&, Range range, const std::string& replacement)> shouldChangeCharacters;
    std::function<bool(TextField&)> shouldClear;
    std::function<bool(TextField&)> shouldReturn;
};

enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// The platform's one-line text field: a tap makes it the first responder
// (the keyboard shows, or the field's input view in its place) with the
// caret where the tap was; typing goes in at the caret, where it blinks, in
// place of the selection, which shows highlighted; the keys and the input
// method edit as TextInput tells; a click in the text while editing places
// the caret, a drag selects. The return key asks the delegate, the clear
// button empties the field, Escape cancels the editing; a secure field
// shows dots. While it edits, a text longer than the field scrolls as
// little as keeps the caret in view, clear of the clear button; what an
// input method composes shows underlined at the caret. The keyboard's
// traits are kept and shown in the dumped tree.
class TextField : public Control, public TextInput {
public:
    explicit TextField(const Rect& frame = {});
    std::string className() const override { return "TextField"; }
    std::string displayedText() const override { return text().empty() ? placeholder_ : shownText(); }
    // What a screen reader says of a field: the text it shows, unless set.
    std::string accessibilityValue() const override {
        return View::accessibilityValue().empty() ? shownText() : View::accessibilityValue();
    }

    const std::string& text() const { return editableText().text(); }
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    bool isSecureTextEntry() const override { return secure_; }
    void setSecureTextEntry(bool secure);
    void setFont(std::shared_ptr<Font> font);
    void setTextColor(const Color& color);
    void setClearButtonMode(TextFieldViewMode mode) { clearButtonMode_ = mode; }
    void setDelegate(TextFieldDelegate delegate) { delegate_ = std::move(delegate); }
    const TextFieldDelegate& delegate() const { return delegate_; }
    // What shows in place of the keyboard while the field edits; nullptr
    // for the keyboard. A change while editing shows at the next begin.
    const std::shared_ptr<View>& inputView() const { return inputView_; }
    void setInputView(std::shared_ptr<View> view) { inputView_ = std::move(view); }
    const TextInputTraits& traits() const { return traits_; }
    void setKeyboardType(KeyboardType type) { traits_.keyboardType = type; }
    void setReturnKeyType(ReturnKeyType type) { traits_.returnKeyType = type; }
    void setAutocorrectionType(TextAutocorrectionType type) { traits_.autocorrectionType = type; }
    void setAutocapitalizationType(TextAutocapitalizationType type) { traits_.autocapitalizationType = type; }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    // A search entry typed in place, as a table row holds one: the
    // placeholder, the Search return key, no border, the clear button
    // while editing, neither correction nor capitals.
    void setUpAsSearchEntry(const std::string& placeholder);
    // The traits and border style that differ from the defaults.
    std::string dumpedState() const override;
    bool isEditing() const { return editing_; }
    bool isEditingText() const override { return editing_; }
    // The clear button's rectangle, when it shows now.
    Rect clearButtonRect() const;
    bool isClearButtonShown() const;

    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // Ends editing whatever the delegate says (a forced endEditing).
    void forceEndEditing();
    // Escape: the text from the editing's start (or from the last Return)
    // comes back, as typed text would (its ValueChanged actions hear it), and
    // the editing ends cancelled, whatever the delegate would say.
    void cancelEditing() override;
    // Where the text goes while editing (the field's coordinates), empty
    // otherwise; lit or dark as the caret blinks.
    Rect caretRect() const;
    Rect caretRectInWindow() const override { return convertRectTo(caretRect(), nullptr); }
    // The selection's box while editing (the field's coordinates), empty for none.
    Rect selectionRect() const;
    const Caret& caret() const { return caret_; }
    // Where the text shows: inside the border and left of the clear button.
    Rect textRect() const;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

protected:
    bool beginTracking(const Touch& touch) override;
    void continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;
    // What Return (or a picker's Done) kept: Escape comes back to it.
    void keepText() { keptText_ = text(); }
    void makeChange(const EditableText::Change& change) override;
    void caretMoved() override;

private:
    // The text as it shows: with what an input method composes, dots for a
    // secure field.
    std::string shownText() const;
    // Where a byte of the composed text stands in the shown text, and back.
    size_t shownIndex(size_t composed) const;
    size_t composedIndexOfShown(size_t shown) const;
    std::shared_ptr<const TextLayout> shownLayout() const;
    // The x of a byte of the composed text, from the start of the shown text.
    double shownX(size_t composed) const;
    // How far a long text is moved left while editing: as little as keeps
    // the caret in view, so it depends on where the text stood before.
    double scrollOffset(const Rect& textRect) const;
    // The byte of the text at the point (the field's coordinates).
    size_t byteAtPoint(Point point) const;
    void changeText(std::string text);
    void textChanged();
    void finishEditing(EditingEnd end);
    void drawBorder(GraphicsContext& context) const;
    void drawCompositionUnderline(GraphicsContext& context, double left, const Rect& box) const;
    // A grey disc with a white cross: what clears the field.
    void drawClearButton(GraphicsContext& context) const;

    // The text Escape restores.
    std::string keptText_;
    std::string placeholder_;
    bool secure_ = false;
    bool editing_ = false;
    // A touch down in the text while editing: its moves select.
    bool selecting_ = false;
    mutable double scroll_ = 0;
    std::shared_ptr<Font> font_;
    Color textColor_ = Color::black();
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    TextFieldDelegate delegate_;
    std::shared_ptr<View> inputView_;
    TextInputTraits traits_;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    Caret caret_{*this};
};

}  // namespace hv
