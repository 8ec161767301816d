/*
 * Builds the pickers' panels in code and registers the builders by name. Each builder makes its
 * own kind of wheel and passes it to one shared function, which adds the bar with the Done button
 * and connects panel and wheel to the owner.
 */
#include "PickerInterfaceFiles.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/DatePicker.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceFileOwner.h"
#include "Platform/UI/PickerView.h"

namespace hv {

namespace {

// A bar with Done at its right above the wheel, as wide as the window.
constexpr double kPanelWidth = 1024;
constexpr double kBarHeight = 44;
constexpr double kDoneWidth = 80;
constexpr double kDoneMargin = 8;

std::shared_ptr<View> pickerPanel(InterfaceFileOwner& owner, const std::shared_ptr<View>& wheel) {
    auto panel = std::make_shared<View>(Rect{0, 0, kPanelWidth, kBarHeight + PickerView::kHeight});
    panel->setBackgroundColor(Color::rgb255(109, 132, 162));
    // Done starts at 1024 - 80 - 8 = 936 and is 44 - 8 = 36 high, with 4 above and 4 below it in
    // the bar.
    auto done = std::make_shared<Button>(Rect{kPanelWidth - kDoneWidth - kDoneMargin, kDoneMargin / 2, kDoneWidth,
                                              kBarHeight - kDoneMargin});
    done->setTitle("Done", StateNormal);
    // The left margin gives way when the panel's width changes, so Done stays 8 from the right
    // edge.
    done->setAutoresizingMask(FlexibleLeftMargin);
    // An owner without this action returns an empty one, and the button then gets no target.
    if (auto action = owner.actionNamed("doDone")) done->addTarget(&owner, action, TouchUpInside);
    wheel->setFrame({0, kBarHeight, kPanelWidth, PickerView::kHeight});
    wheel->setAutoresizingMask(FlexibleWidth);
    panel->addSubview(done);
    panel->addSubview(wheel);
    owner.connectOutlet("view", panel);
    owner.connectOutlet("picker", wheel);
    return panel;
}

std::shared_ptr<View> optionsPickerPad(InterfaceFileOwner& owner) {
    return pickerPanel(owner, std::make_shared<PickerView>());
}

std::shared_ptr<View> timePickerPad(InterfaceFileOwner& owner) {
    auto picker = std::make_shared<DatePicker>(Rect{0, 0, kPanelWidth, PickerView::kHeight});
    picker->setDatePickerMode(DatePicker::Mode::Time);
    return pickerPanel(owner, picker);
}

}  // namespace

void PickerInterfaceFiles::registerAll() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // The names must match those the pickers' constructors pass to HVPicker.
    InterfaceFile::registerBuilder("OptionsPickerPad", optionsPickerPad);
    InterfaceFile::registerBuilder("TimePickerPad", timePickerPad);
}

}  // namespace hv
