/*
 * Runs the editing cycle of an options field: beginning builds a picker from the options and seeds
 * it with the field's text, and returning hands the picker's value back as text.
 */
#include "HVOptionsInput.h"

#include "Classes/pickers/HVOptionsPicker.h"

namespace hv {

HVOptionsInput::HVOptionsInput(const Rect& frame, PickerPlacement placement) : HVPickerField(frame, placement) {}

HVOptionsPicker* HVOptionsInput::picker() const { return static_cast<HVOptionsPicker*>(currentPicker()); }

// Each editing has a picker of its own; the one before goes.
void HVOptionsInput::createPicker() {
    auto made = HVOptionsPicker::initWithOptions(options_);
    made.lock()->setDelegate(asPickerDelegate());
    setPicker(made);
}

bool HVOptionsInput::becomeFirstResponder() {
    // Checked first, so a repeated call keeps the open picker and its selection; a refusal by the
    // delegate likewise comes before any picker is replaced.
    if (isEditing() || isFirstResponder()) return true;
    if (!delegateAllowsBegin()) return false;
    createPicker();
    picker()->setValue(text());
    if (placement() == PickerPlacement::InputView) return beginWithInputView(*picker());
    picker()->view().layoutIfNeeded();
    return beginWithOwnPanel(*picker());
}

bool HVOptionsInput::resignFirstResponder() {
    if (!isEditing() && !isFirstResponder()) return true;
    if (!delegateAllowsEnd()) return false;
    return placement() == PickerPlacement::InputView ? TextField::resignFirstResponder() : endOwnPanel();
}

bool HVOptionsInput::HVPickerShouldReturn(HVPicker&) {
    HVOptionsPicker* shown = picker();
    // Without a picker the answer is true and the text stays; a picker without a value returns an
    // empty string.
    return !shown || returnWithText(shown->value().value_or(std::string()));
}

}  // namespace hv
