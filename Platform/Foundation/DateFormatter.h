#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace hv {

// The platform's date formatter, on ICU: localized text of a moment in a
// given locale and time zone, and the moment of such a text. Dates are
// seconds since 1970-01-01 00:00:00 UTC. Safe to share between threads.
class DateFormatter {
public:
    enum class Style { None, Short, Medium, Long, Full };

    // The device's current locale and time zone, read from the environment
    // when the formatter is made (see currentLocaleIdentifier and
    // currentTimeZoneIdentifier).
    DateFormatter(Style timeStyle, Style dateStyle);
    // An explicit ICU locale ("de_DE") and Olson zone ("Europe/Berlin");
    // an empty zone means the current one.
    DateFormatter(Style timeStyle, Style dateStyle, const std::string& locale, const std::string& timeZone);
    // Texts of an ICU pattern ("EEE MMM dd HH:mm:ss ZZZ yyyy") in a locale;
    // an empty zone means the current one.
    DateFormatter(const std::string& pattern, const std::string& locale, const std::string& timeZone);
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    // LC_ALL, LC_TIME, then LANG, with encoding and modifier dropped
    // ("de_DE.UTF-8" gives "de_DE"); "C", "POSIX" or none gives "en_US_POSIX".
    static std::string currentLocaleIdentifier();
    // TZ when it names a zone ICU knows (a leading ":" and a zoneinfo path
    // prefix are dropped), else the host zone ICU detects, else "UTC".
    static std::string currentTimeZoneIdentifier();

    const std::string& localeIdentifier() const { return locale_; }
    const std::string& timeZoneIdentifier() const { return timeZone_; }

    void setLenient(bool lenient);
    // Empty when the formatter could not be made.
    std::string stringFromDate(double secondsSince1970) const;
    // The moment of a text that the formatter reads whole; fields the style
    // does not carry come from 1970-01-01 in the formatter's zone.
    std::optional<double> dateFromString(std::string_view text) const;
    // Seconds since local midnight of the moment, read as hour, minute and
    // second of the formatter's calendar and zone.
    int secondsIntoDay(double secondsSince1970) const;

private:
    struct Handle;
    // The ICU styles (UDAT_PATTERN both with a pattern); logs a failure.
    void open(int timeStyle, int dateStyle, const std::u16string& pattern);
    std::string locale_;
    std::string timeZone_;
    std::unique_ptr<Handle> handle_;
    // ICU formatters keep parse state in their calendar, so every use is serialised.
    mutable std::mutex mutex_;
};

}  // namespace hv
