#pragma once

#include <memory>

#include "Classes/pickers/HVPickerField.h"
#include "Platform/Foundation/Value.h"

namespace hv {

class HVOptionsPicker;

// A text field holding one of a list of options, edited with an options
// picker made anew each time editing begins (the earlier one dismissed).
// Over a dictionary the field holds the chosen key while the picker shows
// the titles. Main thread only.
class HVOptionsInput : public HVPickerField {
public:
    explicit HVOptionsInput(const Rect& frame = {}, PickerPlacement placement = PickerPlacement::InputView);
    std::string className() const override { return "HVOptionsInput"; }

    // An array of strings or a dictionary key -> string.
    const Value& options() const { return options_; }
    void setOptions(Value options) { options_ = std::move(options); }
    HVOptionsPicker* picker() const;

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool HVPickerShouldReturn(HVPicker& picker) override;

private:
    void createPicker();

    Value options_;
};

}  // namespace hv
