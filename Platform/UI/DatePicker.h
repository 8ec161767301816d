#pragma once

#include <memory>
#include <string>

#include "Control.h"

namespace hv {

class DateFormatter;
class PickerView;

// The platform's date picker in time mode: an hour wheel (0-23) and a
// minute wheel in steps of the minute interval, showing the date's time of
// day in its time zone. Turning a wheel keeps the date's day and sends
// ValueChanged. Dates are seconds since 1970 (UTC). Main thread only.
class DatePicker : public Control {
public:
    // Only the time of day is built: the pickers of this program choose
    // times.
    enum class Mode { Time };

    explicit DatePicker(const Rect& frame = {});
    ~DatePicker() override;
    std::string className() const override { return "DatePicker"; }
    // "time=HH:MM zone=ID interval=N".
    std::string dumpedState() const override;

    Mode datePickerMode() const { return mode_; }
    void setDatePickerMode(Mode mode) { mode_ = mode; }
    // 1 to 30 and a divisor of 60; others are ignored. A time between steps
    // shows on the step below.
    int minuteInterval() const { return minuteInterval_; }
    void setMinuteInterval(int interval);
    // An Olson zone ("Europe/Berlin"); empty means the device's current zone.
    const std::string& timeZone() const { return timeZone_; }
    void setTimeZone(const std::string& zone);

    double date() const { return date_; }
    void setDate(double date, bool animated = false);
    // The wheels, for drivers and tests.
    PickerView& wheels() const { return *wheels_; }

    void layoutSubviews() override;

private:
    class Wheels;
    void showDate(bool animated);
    void wheelsTurned();
    const DateFormatter& formatter() const;

    Mode mode_ = Mode::Time;
    int minuteInterval_ = 1;
    std::string timeZone_;
    double date_ = 0;
    std::shared_ptr<PickerView> wheels_;
    std::shared_ptr<Wheels> source_;
    mutable std::unique_ptr<DateFormatter> formatter_;
};

}  // namespace hv
