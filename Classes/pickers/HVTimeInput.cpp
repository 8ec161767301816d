/*
 * Ties a text field to a time picker: the text is parsed into the picker as editing begins, and
 * Done formats the picker's time back into the text. While isTimePicker is off, both responder
 * methods leave the work to TextField; otherwise they ask the delegate's veto and then follow the
 * placement.
 */
#include "HVTimeInput.h"

#include "Classes/pickers/HVTimePicker.h"
#include "Classes/values/HVTimeFormatter.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/DatePicker.h"

namespace hv {

HVTimeInput::HVTimeInput(const Rect& frame, PickerPlacement placement) : HVPickerField(frame, placement) {
    if (placement == PickerPlacement::InputView) makePicker(Clock::shared().date());
}

HVTimePicker* HVTimeInput::picker() const { return static_cast<HVTimePicker*>(currentPicker()); }

void HVTimeInput::makePicker(double date) {
    auto made = HVTimePicker::initWithDate(date, 0);
    auto picker = made.lock();
    picker->setDelegate(asPickerDelegate());
    picker->picker().setMinuteInterval(kMinuteInterval);
    picker->view().layoutIfNeeded();
    setPicker(made);
}

bool HVTimeInput::becomeFirstResponder() {
    if (!isTimePicker_) {
        // Takes off a picker left from earlier editing, so the keyboard can show.
        if (placement() == PickerPlacement::InputView) setInputView(nullptr);
        return TextField::becomeFirstResponder();
    }
    // A field already active answers yes without asking the delegate again.
    if (isEditing() || isFirstResponder()) return true;
    if (!delegateAllowsBegin()) return false;
    std::optional<double> shown = HVTimeFormatter::dateFromString(text());
    // A dismissed panel is released, so an own panel needs a new picker, which starts at the
    // clock's time when the text does not parse.
    if (placement() == PickerPlacement::OwnPanel || !picker()) {
        makePicker(shown.value_or(Clock::shared().date()));
    } else if (shown) {
        picker()->setDate(*shown);
    }
    return placement() == PickerPlacement::InputView ? beginWithInputView(*picker()) : beginWithOwnPanel(*picker());
}

bool HVTimeInput::resignFirstResponder() {
    if (!isTimePicker_) return TextField::resignFirstResponder();
    if (!isEditing() && !isFirstResponder()) return true;
    if (!delegateAllowsEnd()) return false;
    return placement() == PickerPlacement::InputView ? TextField::resignFirstResponder() : endOwnPanel();
}

bool HVTimeInput::HVPickerShouldReturn(HVPicker&) {
    HVTimePicker* shown = picker();
    return !shown || returnWithText(HVTimeFormatter::stringFromDate(shown->date()));
}

}  // namespace hv
