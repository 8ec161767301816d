/*
 * Makes a field driven by a picker look to its delegate like one driven by the keyboard. Editing
 * begins by one of two routes: the picker's view becomes the input view and TextField does the
 * rest, or the picker is a panel of its own, and this code posts the keyboard notifications and
 * moves the focus itself. The panel route ends through the picker's dismissMe, which calls back
 * HVPickerWillHide, where focus, did-end and the hiding notifications are handled.
 */
#include "HVPickerField.h"

#include "Classes/pickers/HVPicker.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Keyboard.h"
#include "Platform/UI/Window.h"

namespace hv {

namespace {

// The keyboard these notifications describe: 320 by 260, centred 160 in.
constexpr double kPanelKeyboardWidth = 320;
constexpr double kPanelKeyboardHeight = 260;

}  // namespace

HVPickerField::HVPickerField(const Rect& frame, PickerPlacement placement)
    : TextField(frame), placement_(placement), didHide_([this] { didHide(); }) {}

HVPickerField::~HVPickerField() { setPicker({}); }

std::weak_ptr<HVPickerDelegate> HVPickerField::asPickerDelegate() const {
    // The pointer leads to the field but counts on life_. Locking it does not keep the field
    // alive, so the result must not be held beyond a call.
    return std::shared_ptr<HVPickerDelegate>(life_, const_cast<HVPickerField*>(this));
}

void HVPickerField::setPicker(std::weak_ptr<HVPicker> picker) {
    if (auto earlier = picker_.lock(); earlier && earlier != picker.lock()) {
        // Cleared first, or dismissMe would call HVPickerWillHide here for an own panel. That
        // holds in the destructor too, where life_ still exists and the weak reference would still
        // lock.
        earlier->setDelegate({});
        earlier->dismissMe();
    }
    picker_ = std::move(picker);
}

bool HVPickerField::delegateAllowsBegin() const {
    return !delegate().shouldBeginEditing || delegate().shouldBeginEditing(const_cast<HVPickerField&>(*this));
}

bool HVPickerField::delegateAllowsEnd() const {
    return !delegate().shouldEndEditing || delegate().shouldEndEditing(const_cast<HVPickerField&>(*this));
}

bool HVPickerField::isFirstResponder() const { return window() && window()->firstResponder() == this; }

// H is the key window's height; the hiding bounds stand at the bottom.
Value HVPickerField::keyboardUserInfo(bool hiding) {
    // Only the bounds depend on hiding. With a height of 768 the centres are (160, 898) and (160,
    // 638), and the hiding bounds start at 508.
    double height = Window::keyWindow() ? Window::keyWindow()->frame().height() : Screen::mainScreen().bounds().height();
    double middle = kPanelKeyboardWidth / 2, half = kPanelKeyboardHeight / 2;
    Rect bounds{0, hiding ? height - kPanelKeyboardHeight : 0, kPanelKeyboardWidth, kPanelKeyboardHeight};
    return Value::dictionary({{Keyboard::kCenterBeginKey, Keyboard::pointValue({middle, height + half})},
                              {Keyboard::kCenterEndKey, Keyboard::pointValue({middle, height - half})},
                              {Keyboard::kBoundsKey, Keyboard::rectValue(bounds)}});
}

void HVPickerField::postKeyboard(const char* name, bool hiding) {
    Value info = keyboardUserInfo(hiding);
    // Compares the text, not the pointers, and only will-show carries the animation's curve and
    // duration.
    if (std::string_view(name) == Keyboard::kWillShow) {
        info.setObject(Value(0), Keyboard::kAnimationCurveKey);
        info.setObject(Value(Keyboard::kAnimationDuration), Keyboard::kAnimationDurationKey);
    }
    NotificationCenter::defaultCenter().post(name, this, info);
}

bool HVPickerField::beginWithOwnPanel(HVPicker& picker) {
    postKeyboard(Keyboard::kWillShow, false);
    if (Window* key = Window::keyWindow()) picker.showIn(*key);
    if (delegate().didBeginEditing) delegate().didBeginEditing(*this);
    // The field holds the focus while the keyboard stays away.
    if (Window* own = window(); own && !isFirstResponder()) {
        // The earlier responder resigns by its own method, so it can finish its editing before the
        // focus moves.
        if (View* previous = own->firstResponder()) previous->resignFirstResponder();
        own->setFirstResponder(this);
    }
    return true;
}

bool HVPickerField::beginWithInputView(HVPicker& picker) {
    setInputView(picker.viewPointer());
    return TextField::becomeFirstResponder();
}

bool HVPickerField::endOwnPanel() {
    // For a picker that reports to this field, HVPickerWillHide runs inside this call and has
    // already dropped picker and focus. The lines below cover the case where it did not run.
    if (HVPicker* picker = currentPicker()) picker->dismissMe();
    forgetPicker();
    if (isFirstResponder()) window()->setFirstResponder(nullptr);
    return true;
}

bool HVPickerField::returnWithText(const std::string& chosen) {
    std::string earlier = text();
    // Set before the delegate is asked, so that should-return already reads the chosen text.
    setText(chosen);
    if (!delegate().shouldReturn || delegate().shouldReturn(*this)) {
        keepText();
        return true;
    }
    setText(earlier);
    return false;
}

// The own panel's text changes only by Done, which keeps it: Escape has
// nothing to restore and closes the panel whatever the delegate would say.
void HVPickerField::cancelEditing() {
    if (isEditing()) return TextField::cancelEditing();
    if (!isFirstResponder()) return;
    // HVPickerWillHide reads the flag during endOwnPanel; left set, it would make a later Done
    // count as cancelled.
    cancelling_ = true;
    endOwnPanel();
    cancelling_ = false;
}

void HVPickerField::HVPickerDidShow(HVPicker&) { postKeyboard(Keyboard::kDidShow, false); }

void HVPickerField::HVPickerWillHide(HVPicker&) {
    forgetPicker();
    if (isFirstResponder()) {
        // Named on TextField on purpose: a subclass's override may ask the end veto and dismiss
        // the picker again.
        TextField::resignFirstResponder();
        if (isFirstResponder()) window()->setFirstResponder(nullptr);
    }
    // As long as the panel's slide, so did-hide comes about when the panel is out.
    didHide_.schedule(kDidHideDelay);
    EditingEnd end = cancelling_ ? EditingEnd::Cancelled : EditingEnd::Committed;
    if (delegate().didEndEditing) delegate().didEndEditing(*this, end);
    postKeyboard(Keyboard::kWillHide, true);
}

void HVPickerField::didHide() { postKeyboard(Keyboard::kDidHide, true); }

}  // namespace hv
