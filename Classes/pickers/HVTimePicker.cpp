/*
 * Puts a date wheel in the sliding panel and carries its date in and out. Unlike the options
 * picker, it keeps the panel's own width.
 */
#include "HVTimePicker.h"

#include "Platform/Foundation/DateFormatter.h"
#include "Platform/UI/DatePicker.h"

namespace hv {

HVTimePicker::HVTimePicker() : HVPicker("TimePickerPad") {}

std::weak_ptr<HVTimePicker> HVTimePicker::initWithDate(double date, int) {
    auto picker = std::make_shared<HVTimePicker>();
    picker->placeBelow(keyWindowSize(), false);
    // The zone goes in before the date, so the date is shown in the device's local time from the
    // start.
    picker->picker().setTimeZone(DateFormatter::currentTimeZoneIdentifier());
    picker->picker().setDate(date, false);
    return ownedBySelf(std::move(picker));
}

DatePicker& HVTimePicker::picker() {
    view();
    return *picker_;
}

void HVTimePicker::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    // The cast gives null for a view that is no DatePicker, so the interface file has to supply
    // one.
    if (name == "picker") picker_ = std::dynamic_pointer_cast<DatePicker>(view);
    else HVPicker::connectOutlet(name, view);
}

double HVTimePicker::date() { return picker().date(); }

void HVTimePicker::setDate(double date) {
    picker().setDate(date, true);
    picker().setNeedsLayout();
}

}  // namespace hv
