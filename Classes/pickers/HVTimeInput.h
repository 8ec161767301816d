#pragma once

#include <memory>

#include "Classes/pickers/HVPickerField.h"

namespace hv {

class HVTimePicker;

// A text field holding a time of day (the device's short time text),
// edited with a time picker of 5-minute steps while isTimePicker, else an
// ordinary keyboard field. As an input view the one picker is made with
// the field; as its own panel, anew each time editing begins. A text that
// does not parse leaves the picker's time as it was. Main thread only.
class HVTimeInput : public HVPickerField {
public:
    static constexpr int kMinuteInterval = 5;

    explicit HVTimeInput(const Rect& frame = {}, PickerPlacement placement = PickerPlacement::InputView);
    std::string className() const override { return "HVTimeInput"; }

    bool isTimePicker() const { return isTimePicker_; }
    void setIsTimePicker(bool isTimePicker) { isTimePicker_ = isTimePicker; }
    HVTimePicker* picker() const;

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool HVPickerShouldReturn(HVPicker& picker) override;

private:
    // Made with the time of the field's text, or the one given.
    void makePicker(double date);
    bool beginWithPicker();

    bool isTimePicker_ = false;
};

}  // namespace hv
