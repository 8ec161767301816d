#pragma once

#include <memory>
#include <string>

#include "Classes/pickers/HVPickerDelegate.h"
#include "Classes/pickers/PickerPlacement.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/UI/TextField.h"

namespace hv {

class HVPicker;
class Value;

// What the picker-driven text fields share: to their delegates they behave
// as keyboard fields (the begin and end vetoes, the did-begin and did-end
// calls, Done in the picker as the return key). As their own panel, the
// picker comes with keyboard notifications of the field's making (the field
// as object; H the key window's height): will-show as editing begins,
// did-show when the picker has appeared, will-hide as it slides out and
// did-hide 0.3 s later, with the centres (160, H + 130) and (160, H - 130)
// and bounds (0, 0, 320, 260), or (0, H - 260, 320, 260) for the hiding
// ones. A field does not own its picker: it dismisses it when it goes.
// Make fields with std::make_shared. Main thread only.
class HVPickerField : public TextField, public HVPickerDelegate {
public:
    static constexpr double kDidHideDelay = 0.3;
    ~HVPickerField() override;

    PickerPlacement placement() const { return placement_; }
    bool takesInputViews() const override { return placement_ == PickerPlacement::InputView; }
    // The field's current picker; nullptr for none.
    virtual HVPicker* currentPicker() const = 0;

    void HVPickerDidShow(HVPicker& picker) override;
    void HVPickerWillHide(HVPicker& picker) override;
    void didHide();

    // The notifications' user info: showing, or hiding.
    static Value keyboardUserInfo(bool hiding);

protected:
    HVPickerField(const Rect& frame, PickerPlacement placement);
    // The delegate's should-begin (or should-end) veto: false when it says no.
    bool delegateAllowsBegin();
    bool delegateAllowsEnd();
    // Shows the own panel: will-show, the picker's view in the key window,
    // did-begin, first responder as a plain view; answers yes.
    bool beginWithOwnPanel(HVPicker& picker);
    // Shows the picker's view where the keyboard would and begins editing
    // as a text field.
    bool beginWithInputView(HVPicker& picker);
    // Done in the picker: the text becomes the chosen one unless the
    // delegate's should-return says no, which restores the old text.
    bool returnWithText(const std::string& chosen);
    // Resigns as a plain view after the own panel's picker is dismissed.
    bool endOwnPanel();
    void postKeyboard(const char* name, bool hiding);
    std::weak_ptr<HVPickerDelegate> asPickerDelegate();
    // Dismisses the picker after taking the field off as its delegate.
    static void letGo(HVPicker* picker);
    virtual void forgetPicker() = 0;

private:
    PickerPlacement placement_;
    TimerEvent didHide_;
};

}  // namespace hv
