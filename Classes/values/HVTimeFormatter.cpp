/*
 * Turns clock-time texts into seconds of a day and back, and lays out play times. The clock
 * functions share one lazily made formatter and one reference moment derived from it, so a parse
 * and a later format measure from the same midnight. Play times use neither: they are plain
 * integer arithmetic on the truncated seconds.
 */
#include "HVTimeFormatter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>

namespace hv {

namespace {

constexpr int secondsPerDay = 86400;
constexpr int secondsPerHour = 3600;
constexpr int secondsPerMinute = 60;

// Truncates toward zero; a lenient parse can reach moments far outside an
// int, which are held at its limits rather than overflowing.
int truncatedInt(double seconds) {
    // Not a number fails both limit checks below, and converting it to int would be undefined, so
    // it is caught first.
    if (std::isnan(seconds)) return 0;
    if (seconds >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (seconds <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(seconds);
}

}  // namespace

const DateFormatter& HVTimeFormatter::sharedFormatter() {
    static const std::unique_ptr<DateFormatter> formatter = [] {
        auto made = std::make_unique<DateFormatter>(DateFormatter::Style::Short, DateFormatter::Style::None);
        made->setLenient(true);
        return made;
    }();
    return *formatter;
}

double HVTimeFormatter::referenceDateFor(const DateFormatter& formatter) {
    // One hour east of UTC the epoch falls at 01:00, 3600 seconds into the day, which gives -3600;
    // five hours west it falls at 19:00, which gives -68400.
    return -double(formatter.secondsIntoDay(0));
}

double HVTimeFormatter::referenceDate() {
    static const double reference = referenceDateFor(sharedFormatter());
    return reference;
}

int HVTimeFormatter::secondsFromTimeString(std::string_view text) {
    auto moment = sharedFormatter().dateFromString(text);
    if (!moment) return 0;
    // The remainder drops whole days: a moment 90000 seconds after the reference gives 3600.
    return truncatedInt(*moment - referenceDate()) % secondsPerDay;
}

std::string HVTimeFormatter::stringFromSeconds(int seconds) {
    return sharedFormatter().stringFromDate(referenceDate() + seconds);
}

std::string HVTimeFormatter::playTimeString(double seconds, Hours hours) {
    // Not a number fails both comparisons, so it takes the short form and reads "0:00".
    bool showsHours = (hours == Hours::FromAnHour && seconds >= secondsPerHour) ||
                      (hours == Hours::PastAnHour && seconds > secondsPerHour);
    int whole = truncatedInt(seconds);
    char text[48];
    if (showsHours) {
        // 3661 gives 3661 / 3600 = 1, 61 % 60 = 1 and 3661 % 60 = 1, hence "1:01:01".
        std::snprintf(text, sizeof text, "%d:%02d:%02d", whole / secondsPerHour,
                      whole / secondsPerMinute % secondsPerMinute, whole % secondsPerMinute);
    } else {
        std::snprintf(text, sizeof text, "%d:%02d", whole / secondsPerMinute, whole % secondsPerMinute);
    }
    return text;
}

std::optional<double> HVTimeFormatter::dateFromString(std::string_view text) {
    return sharedFormatter().dateFromString(text);
}

std::string HVTimeFormatter::stringFromDate(double secondsSince1970) {
    return sharedFormatter().stringFromDate(secondsSince1970);
}

}  // namespace hv
