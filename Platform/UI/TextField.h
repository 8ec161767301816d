#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Caret.h"
#include "Control.h"
#include "EditingEnd.h"
#include "Font.h"
#include "TextInput.h"
#include "TextInputTraits.h"

namespace hv {

class TextField;

// The text field's delegate; each question left empty answers yes.
struct TextFieldDelegate {
    std::function<bool(TextField&)> shouldBeginEditing;
    std::function<void(TextField&)> didBeginEditing;
    // Not asked when the editing is cancelled: the text it had is back.
    std::function<bool(TextField&)> shouldEndEditing;
    std::function<void(TextField&, EditingEnd)> didEndEditing;
    // The text typed (empty for a deletion) replacing what the field ends with.
    std::function<bool(TextField&, const std::string& replacement)> shouldChangeCharacters;
    std::function<bool(TextField&)> shouldClear;
    std::function<bool(TextField&)> shouldReturn;
};

enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// The platform's one-line text field: a tap makes it the first responder
// (the keyboard shows, or the field's input view in its place), typing goes
// to its end, where the caret blinks, the return key asks the delegate, the
// clear button empties it, Escape cancels the editing; a secure field shows
// dots. While it edits, a text longer than the field scrolls so that its end
// and the caret show, clear of the clear button. The keyboard's traits are
// kept and shown in the dumped tree.
class TextField : public Control, private TextInput {
public:
    explicit TextField(const Rect& frame = {});
    std::string className() const override { return "TextField"; }
    std::string displayedText() const override { return text_.empty() ? placeholder_ : shownText(); }
    // What a screen reader says of a field: the text it shows, unless set.
    std::string accessibilityValue() const override {
        return View::accessibilityValue().empty() ? shownText() : View::accessibilityValue();
    }

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    bool isSecureTextEntry() const { return secure_; }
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
    const Caret& caret() const { return caret_; }
    // Where the text shows: inside the border and left of the clear button.
    Rect textRect() const;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

protected:
    void endTracking(const Touch& touch) override;
    // What Return (or a picker's Done) kept: Escape comes back to it.
    void keepText() { keptText_ = text_; }

private:
    std::string shownText() const;
    double shownTextWidth() const;
    // How far a long text is moved left so that its end shows while editing.
    double scrollOffset(const Rect& textRect) const;
    void changeText(std::string text);
    void finishEditing(EditingEnd end);
    void drawBorder(GraphicsContext& context) const;
    // A grey disc with a white cross: what clears the field.
    void drawClearButton(GraphicsContext& context) const;

    std::string text_;
    // The text Escape restores.
    std::string keptText_;
    std::string placeholder_;
    bool secure_ = false;
    bool editing_ = false;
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
