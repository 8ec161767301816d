/*
 * Turns moments into localized text and back through one ICU formatter per object, with a locale
 * and time zone fixed at construction. The constructors settle the zone, then open() makes the
 * formatter from two styles or a pattern. If ICU refuses, the handle's pointer stays null and
 * later calls answer with an empty string, nullopt or 0. Calls that use the formatter hold the
 * object's mutex and convert between the callers' UTF-8 and seconds and ICU's UTF-16 and
 * milliseconds.
 */
#include "DateFormatter.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/utypes.h>

#include <cstdlib>

#include "Log.h"
#include "Utf8.h"

namespace hv {

// Owns the ICU formatter and closes it when the DateFormatter goes; a null pointer means that
// opening failed.
struct DateFormatter::Handle {
    UDateFormat* format = nullptr;
    ~Handle() {
        if (format) udat_close(format);
    }
};

namespace {

constexpr double millisecondsPerSecond = 1000.0;

UDateFormatStyle icuStyle(DateFormatter::Style style) {
    switch (style) {
    case DateFormatter::Style::Short: return UDAT_SHORT;
    case DateFormatter::Style::Medium: return UDAT_MEDIUM;
    case DateFormatter::Style::Long: return UDAT_LONG;
    case DateFormatter::Style::Full: return UDAT_FULL;
    case DateFormatter::Style::None: break;
    }
    return UDAT_NONE;
}

const char* firstSetVariable(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset, so the next name gets its turn.
        // Callers can therefore rely on at least one character.
        if (value && *value) return value;
    }
    return nullptr;
}

bool isKnownTimeZone(const std::string& identifier) {
    if (identifier.empty()) return false;
    std::u16string zone = utf8ToUtf16(identifier);
    UChar canonical[128];
    UBool isSystemID = false;
    UErrorCode status = U_ZERO_ERROR;
    // Only the verdict is wanted, not the canonical name. ICU also accepts custom offsets such as
    // "GMT+5", but does not report them as system zones, so they are refused here.
    ucal_getCanonicalTimeZoneID(zone.data(), int32_t(zone.size()), canonical, 128, &isSystemID, &status);
    return U_SUCCESS(status) && isSystemID;
}

std::string defaultTimeZone() {
    UChar zone[128];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucal_getDefaultTimeZone(zone, 128, &status);
    if (U_FAILURE(status)) return "UTC";
    return utf16ToUtf8(std::u16string_view(zone, size_t(length)));
}

}  // namespace

std::string DateFormatter::currentLocaleIdentifier() {
    const char* variable = firstSetVariable({"LC_ALL", "LC_TIME", "LANG"});
    std::string locale = variable ? variable : "";
    // Cutting comes before the comparison so that "C.UTF-8" is recognised as "C". With neither
    // mark present, find_first_of gives npos and the whole name is kept.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return "en_US_POSIX";
    return locale;
}

std::string DateFormatter::currentTimeZoneIdentifier() {
    if (const char* variable = firstSetVariable({"TZ"})) {
        std::string zone = variable;
        // ":/usr/share/zoneinfo/Europe/Berlin" first loses its colon, then everything through the
        // last "zoneinfo/", leaving "Europe/Berlin". A value that still names no known zone falls
        // through to ICU's own detection.
        if (zone.front() == ':') zone.erase(0, 1);
        static constexpr std::string_view zoneinfo = "zoneinfo/";
        size_t at = zone.rfind(zoneinfo);
        if (at != std::string::npos) zone.erase(0, at + zoneinfo.size());
        if (isKnownTimeZone(zone)) return zone;
    }
    // ICU keeps a TZ it cannot read as the name of a zone at UTC; say so plainly.
    std::string zone = defaultTimeZone();
    return isKnownTimeZone(zone) ? zone : "UTC";
}

DateFormatter::DateFormatter(Style timeStyle, Style dateStyle)
    : DateFormatter(timeStyle, dateStyle, currentLocaleIdentifier(), currentTimeZoneIdentifier()) {}

DateFormatter::DateFormatter(Style timeStyle, Style dateStyle, const std::string& locale, const std::string& timeZone)
    : locale_(locale), timeZone_(timeZone.empty() ? currentTimeZoneIdentifier() : timeZone),
      handle_(std::make_unique<Handle>()) {
    open(icuStyle(timeStyle), icuStyle(dateStyle), {});
}

DateFormatter::DateFormatter(const std::string& pattern, const std::string& locale, const std::string& timeZone)
    : locale_(locale), timeZone_(timeZone.empty() ? currentTimeZoneIdentifier() : timeZone),
      handle_(std::make_unique<Handle>()) {
    open(UDAT_PATTERN, UDAT_PATTERN, utf8ToUtf16(pattern));
}

void DateFormatter::open(int timeStyle, int dateStyle, const std::u16string& pattern) {
    std::u16string zone = utf8ToUtf16(timeZone_);
    UErrorCode status = U_ZERO_ERROR;
    handle_->format = udat_open(UDateFormatStyle(timeStyle), UDateFormatStyle(dateStyle), locale_.c_str(), zone.data(),
                                int32_t(zone.size()), pattern.empty() ? nullptr : pattern.data(),
                                pattern.empty() ? 0 : int32_t(pattern.size()), &status);
    if (U_FAILURE(status)) {
        HVLog("DateFormatter: no formatter for locale %s, zone %s: %s", locale_.c_str(), timeZone_.c_str(),
              u_errorName(status));
        // The pointer is cleared after closing, or the Handle's destructor would close the
        // formatter a second time.
        if (handle_->format) udat_close(handle_->format);
        handle_->format = nullptr;
    }
}

// Defaulted here, where Handle is complete, because unique_ptr needs the whole type to delete it.
DateFormatter::~DateFormatter() = default;

void DateFormatter::setLenient(bool lenient) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (handle_->format) udat_setLenient(handle_->format, lenient);
}

std::string DateFormatter::stringFromDate(double secondsSince1970) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!handle_->format) return {};
    UDate moment = secondsSince1970 * millisecondsPerSecond;
    std::u16string text(64, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = udat_format(handle_->format, moment, text.data(), int32_t(text.size()), nullptr, &status);
    // On overflow ICU reports the full length needed, so the second call has room. A text of
    // exactly 64 units fits: it brings only a missing-terminator warning, which U_FAILURE does not
    // count.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        text.resize(size_t(length));
        status = U_ZERO_ERROR;
        length = udat_format(handle_->format, moment, text.data(), int32_t(text.size()), nullptr, &status);
    }
    if (U_FAILURE(status)) return {};
    text.resize(size_t(length));
    return utf16ToUtf8(text);
}

std::optional<double> DateFormatter::dateFromString(std::string_view text) const {
    if (!isValidUtf8(text)) return std::nullopt;
    std::u16string units = utf8ToUtf16(text);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!handle_->format) return std::nullopt;
    int32_t position = 0;
    UErrorCode status = U_ZERO_ERROR;
    UDate moment = udat_parse(handle_->format, units.data(), int32_t(units.size()), &position, &status);
    // ICU stops quietly at the first text it cannot use, so the position must reach the end. With
    // the pattern "HH:mm", "14:30 xyz" stops at 5 of 9 units and is refused.
    if (U_FAILURE(status) || size_t(position) != units.size()) return std::nullopt;
    return moment / millisecondsPerSecond;
}

int DateFormatter::secondsIntoDay(double secondsSince1970) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!handle_->format) return 0;
    UErrorCode status = U_ZERO_ERROR;
    // Works on a clone, so that setting the moment leaves the formatter's own calendar as it was.
    UCalendar* calendar = ucal_clone(udat_getCalendar(handle_->format), &status);
    if (U_FAILURE(status)) return 0;
    ucal_setMillis(calendar, secondsSince1970 * millisecondsPerSecond, &status);
    int hour = ucal_get(calendar, UCAL_HOUR_OF_DAY, &status);
    int minute = ucal_get(calendar, UCAL_MINUTE, &status);
    int second = ucal_get(calendar, UCAL_SECOND, &status);
    ucal_close(calendar);
    // 14:30:15 gives 50400 + 1800 + 15 = 52215. This is the clock reading, not elapsed time: noon
    // is 43200 even on a day when the clocks change. ICU calls do nothing once the status holds a
    // failure, so one check at the end covers them.
    return U_SUCCESS(status) ? hour * 3600 + minute * 60 + second : 0;
}

}  // namespace hv
