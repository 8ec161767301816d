/*
 * Puts a text field with hidden input on an alert's panel and makes Return in it count as a tap on
 * button 1.
 */
#include "HVAlertPrompt.h"

#include "Platform/UI/TextField.h"

namespace hv {

HVAlertPrompt::HVAlertPrompt(std::string title, std::string message, std::string cancelButton, std::string okButton)
    : AlertView(std::move(title), std::move(message), std::move(cancelButton), {std::move(okButton)}),
      textField_(std::make_shared<TextField>(Rect{12, 45, 260, 29})),
      focus_([this] { textField_->becomeFirstResponder(); }) {
    textField_->setBackgroundColor(Color::whiteColor());
    textField_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    // The secret is hidden while typed, and the next two settings keep the keyboard from
    // correcting or capitalising it.
    textField_->setSecureTextEntry(true);
    textField_->setAutocorrectionType(TextAutocorrectionType::No);
    textField_->setAutocapitalizationType(TextAutocapitalizationType::None);
    textField_->setBorderStyle(TextBorderStyle::Bezel);
    TextFieldDelegate delegate;
    delegate.shouldReturn = [this](TextField& field) { return textFieldShouldReturn(field); };
    textField_->setDelegate(std::move(delegate));
    addSubviewToPanel(textField_);
}

std::string HVAlertPrompt::enteredText() const { return textField_->text(); }

void HVAlertPrompt::show() {
    AlertView::show();
    // Only an alert that did come up may take the keyboard.
    if (isVisible()) focus_.schedule();
}

bool HVAlertPrompt::textFieldShouldReturn(TextField& field) {
    // The keyboard is given up while the field is still on the panel, before the alert closes.
    field.resignFirstResponder();
    dismissWithClickedButtonIndex(1);
    return true;
}

}  // namespace hv
