#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/DateFormatter.h"

namespace hv {

// Times of day (seconds since local midnight, 0 to 86399) as the device's
// short time text, for alarm times. The formatter (short time style,
// lenient) and the reference date are made on first use, with the locale
// and time zone of that moment, and kept for the rest of the run. Main
// thread only.
class HVTimeFormatter {
public:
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
