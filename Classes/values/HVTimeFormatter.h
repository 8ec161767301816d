#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/DateFormatter.h"

namespace hv {

// Times of day (seconds since local midnight, 0 to 86399) as the device's
// short time text, for alarm times; and play times (a track's length, the
// time played) as minutes and seconds. The formatter (short time style,
// lenient) and the reference date are made on first use, with the locale
// and time zone of that moment, and kept for the rest of the run. Main
// thread only.
class HVTimeFormatter {
public:
    // Where a play time starts to show hours. The screens differ at exactly
    // one hour, and each keeps the rule its users have always seen.
    enum class Hours {
        Never,       // "m:ss" however long: 3600 reads "60:00"
        FromAnHour,  // "h:mm:ss" from 3600 on: 3600 reads "1:00:00"
        PastAnHour,  // "h:mm:ss" above 3600: 3600 reads "60:00", 3601 "1:00:01"
    };
    // Seconds as "m:ss" or "h:mm:ss", each part truncated toward zero; the
    // rule compares the seconds before truncation. A negative time keeps
    // its signs in both parts (-61 reads "-1:-1"), not a number reads as 0.
    static std::string playTimeString(double seconds, Hours hours = Hours::Never);

    // The seconds from the reference date to the moment of the text, modulo
    // one day; 0 for a text the formatter cannot read.
    static int secondsFromTimeString(std::string_view text);
    // The short time text of the reference date plus the seconds.
    static std::string stringFromSeconds(int seconds);

    // The shared formatter's own parse and format.
    static std::optional<double> dateFromString(std::string_view text);
    static std::string stringFromDate(double secondsSince1970);

    // Local midnight of the local day that holds 1970-01-01 00:00:00 UTC in
    // the formatter's zone: before the epoch east of UTC, 31 December 1969
    // west of it.
    static double referenceDateFor(const DateFormatter& formatter);

private:
    static const DateFormatter& sharedFormatter();
    static double referenceDate();
};

}  // namespace hv
