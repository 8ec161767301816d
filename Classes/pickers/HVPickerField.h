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
// calls, Done in the picker as the return key, Escape cancelling). As their
// own panel, the picker comes with keyboard notifications of the field's
// making (the field as object; H the key window's height): will-show as
// editing begins, did-show when the picker has appeared, will-hide as it
// slides out and did-hide 0.3 s later, with the centres (160, H + 130) and
// (160, H - 130) and bounds (0, 0, 320, 260), or (0, H - 260, 320, 260) for
// the hiding ones. A field does not own its picker: it dismisses it when it
// goes.
// Make fields with std::make_shared. Main thread only.
class HVPickerField : public TextField, public HVPickerDelegate {
public:
    static constexpr double kDidHideDelay = 0.3;
    ~HVPickerField() override;

    PickerPlacement placement() const { return placement_; }
    bool takesInputViews() const override { return placement_ == PickerPlacement::InputView; }
    // The field as its pickers' delegate: gone with the field.
    std::weak_ptr<HVPickerDelegate> asPickerDelegate() const;

    void cancelEditing() override;
    void HVPickerDidShow(HVPicker& picker) override;
    void HVPickerWillHide(HVPicker& picker) override;
    void didHide();

protected:
    HVPickerField(const Rect& frame, PickerPlacement placement);
    // The delegate's should-begin (or should-end) veto: false when it says no.
    bool delegateAllowsBegin() const;
    bool delegateAllowsEnd() const;
    // Whether the field is its window's first responder.
    bool isFirstResponder() const;
    // Shows the own panel: will-show, the picker's view in the key window,
    // did-begin, first responder as a plain view; answers yes.
    bool beginWithOwnPanel(HVPicker& picker);
    // Shows the picker's view where the keyboard would and begins editing
    // as a text field.
    bool beginWithInputView(HVPicker& picker);
    // Done in the picker: the text becomes the chosen one unless the
    // delegate's should-return says no, which restores the old text.
    bool returnWithText(const std::string& chosen);
    // Dismisses the own panel's picker and resigns as a plain view; answers yes.
    bool endOwnPanel();
    void postKeyboard(const char* name, bool hiding);
    // The field's current picker; it dismisses the one before, after taking
    // itself off as that one's delegate.
    void setPicker(std::weak_ptr<HVPicker> picker);
    HVPicker* currentPicker() const { return picker_.lock().get(); }
    void forgetPicker() { picker_.reset(); }

private:
    // The notifications' user info: showing, or hiding.
    static Value keyboardUserInfo(bool hiding);

    // What the pickers' weak references to the field follow.
    std::shared_ptr<const char> life_ = std::make_shared<const char>();
    PickerPlacement placement_;
    std::weak_ptr<HVPicker> picker_;
    TimerEvent didHide_;
    // Escape closes the own panel: its end is told as cancelled.
    bool cancelling_ = false;
};

}  // namespace hv
