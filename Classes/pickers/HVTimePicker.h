#pragma once

#include <memory>

#include "Classes/pickers/HVPicker.h"

namespace hv {

class DatePicker;

// A picker of a time of day: the interface file "TimePickerPad" (a date
// picker in time mode) in the device's time zone, sliding in at the bottom
// of the key window. Dates are seconds since 1970. Main thread only.
class HVTimePicker : public HVPicker {
public:
    // The mode is the interface file's; the argument is kept for callers
    // that name one and not used.
    static std::weak_ptr<HVTimePicker> initWithDate(double date, int mode);

    DatePicker& picker();
    double date();
    // Animated; the wheel lays itself out again.
    void setDate(double date);

    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;

    HVTimePicker();

private:
    std::shared_ptr<DatePicker> picker_;
};

}  // namespace hv
