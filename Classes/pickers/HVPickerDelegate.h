#pragma once

namespace hv {

class HVPicker;

// What a picker tells its owner: Done was tapped (the picker does nothing
// with the answer: the owner takes the value and dismisses the picker when
// it wants), the panel has appeared, it is about to slide out. Held weakly
// by the picker: an owner that has gone is not called.
class HVPickerDelegate {
public:
    virtual ~HVPickerDelegate() = default;
    virtual bool HVPickerShouldReturn(HVPicker& picker) = 0;
    virtual void HVPickerDidShow(HVPicker&) {}
    virtual void HVPickerWillHide(HVPicker&) {}
    // A text field showing the picker as its input view: the keyboard's own
    // notifications tell of the hiding, so the picker does not.
    virtual bool takesInputViews() const { return false; }
};

}  // namespace hv
