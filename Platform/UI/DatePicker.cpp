/*
 * Shows the time of day of one stored date on two wheels and writes a turned wheel back into that
 * date. The date is the state both directions share: the setters change what is shown and call
 * showDate, which selects the rows, while a turn comes back through the data source to
 * wheelsTurned, which rebuilds the date from the selected rows. Both convert through one
 * formatter, built on first use with the current time zone.
 */
#include "DatePicker.h"

#include <cstdio>

#include "PickerView.h"
#include "Platform/Foundation/DateFormatter.h"

namespace hv {

namespace {

constexpr int kHoursADay = 24;
constexpr int kMinutesAnHour = 60;
constexpr int kSecondsAMinute = 60;
constexpr int kSecondsAnHour = 3600;
constexpr double kDatePickerHourWidth = 100;
constexpr double kDatePickerMinuteWidth = 100;

std::string twoDigits(int number) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

}  // namespace

// The hour and minute wheels of the picker.
class DatePicker::Wheels : public PickerViewDataSource {
public:
    explicit Wheels(DatePicker& picker) : picker_(picker) {}
    int numberOfComponentsInPickerView(PickerView&) override { return 2; }
    int numberOfRowsInComponent(PickerView&, int component) override {
        // The interval divides 60, so the rows cover the hour exactly: an interval of 15 gives 4
        // rows, titled 00, 15, 30 and 45.
        return component == 0 ? kHoursADay : kMinutesAnHour / picker_.minuteInterval_;
    }
    std::string titleForRow(PickerView&, int row, int component) override {
        return twoDigits(component == 0 ? row : row * picker_.minuteInterval_);
    }
    double widthForComponent(PickerView&, int component) override {
        return component == 0 ? kDatePickerHourWidth : kDatePickerMinuteWidth;
    }
    void didSelectRow(PickerView&, int, int) override { picker_.wheelsTurned(); }

private:
    DatePicker& picker_;
};

DatePicker::DatePicker(const Rect& frame)
    : Control(frame), wheels_(std::make_shared<PickerView>(Rect{{}, frame.size})),
      source_(std::make_shared<Wheels>(*this)) {
    wheels_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(wheels_);
    wheels_->setDataSource(source_);
    showDate(false);
}

// Defined here, where the types behind the header's forward declarations are complete, as the
// unique_ptr's deleter needs.
DatePicker::~DatePicker() = default;

std::string DatePicker::dumpedState() const {
    int seconds = formatter().secondsIntoDay(date_);
    return "time=" + twoDigits(seconds / kSecondsAnHour) + ":" + twoDigits(seconds % kSecondsAnHour / kSecondsAMinute) +
           " zone=" + formatter().timeZoneIdentifier() + " interval=" + std::to_string(minuteInterval_);
}

void DatePicker::setMinuteInterval(int interval) {
    if (interval < 1 || interval > kMinutesAnHour / 2 || kMinutesAnHour % interval != 0) return;
    minuteInterval_ = interval;
    // The row count and the titles depend on the interval, so the wheel reloads before showDate
    // selects a row by the new step.
    wheels_->reloadComponent(1);
    showDate(false);
}

void DatePicker::setTimeZone(const std::string& zone) {
    timeZone_ = zone;
    // The formatter was built with the old zone; dropping it makes the next use build one with the
    // new zone.
    formatter_.reset();
    showDate(false);
}

void DatePicker::setDate(double date, bool animated) {
    date_ = date;
    showDate(animated);
}

const DateFormatter& DatePicker::formatter() const {
    if (!formatter_) {
        formatter_ = std::make_unique<DateFormatter>(DateFormatter::Style::Short, DateFormatter::Style::None,
                                                     "en_US_POSIX", timeZone_);
    }
    return *formatter_;
}

void DatePicker::showDate(bool animated) {
    int seconds = formatter().secondsIntoDay(date_);
    wheels_->selectRow(seconds / kSecondsAnHour, 0, animated);
    // At 13:47 with an interval of 15, 49620 seconds give hour row 13 and minute row 47 / 15 = 3,
    // shown as 45. The date itself stays 13:47.
    wheels_->selectRow(seconds % kSecondsAnHour / kSecondsAMinute / minuteInterval_, 1, animated);
}

// The day stays, the time of day becomes the wheels'.
void DatePicker::wheelsTurned() {
    // Taking off the seconds into the day in the picker's zone leaves the start of that day. With
    // an interval of 15, turning the hour of 13:47:20 to 14 gives 14:45:00, as the minute comes
    // from its row too.
    double midnight = date_ - formatter().secondsIntoDay(date_);
    int hour = wheels_->selectedRowInComponent(0);
    int minute = wheels_->selectedRowInComponent(1) * minuteInterval_;
    date_ = midnight + hour * kSecondsAnHour + minute * kSecondsAMinute;
    sendActionsForControlEvents(ValueChanged);
}

void DatePicker::layoutSubviews() { wheels_->setFrame(bounds()); }

}  // namespace hv
