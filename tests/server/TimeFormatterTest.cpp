/*
 * Checks how times of day and playing times become text and back. DateFormatter is tested with its
 * locale and zone given outright, and for the identifiers it reads from environment variables.
 * HVTimeFormatter is tested through a formatter its calls share, which fixes an order: the
 * environment must be set before the first of those calls, and the TimeFormatterTest fixture sees
 * to that. Playing times are checked against a plain table, without a fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "Classes/values/HVTimeFormatter.h"
#include "tests/support/ScopedEnvironment.h"

namespace hv {
namespace {

TEST(DateFormatterTest, ReadsLocaleAndZoneFromTheEnvironment) {
    struct Case {
        std::optional<std::string> all, time, lang;
        const char* locale;
    };
    // The first variable with text in it decides, even when it says C: the fourth row gives
    // en_US_POSIX although LC_TIME names de_DE. Anything from a dot or an @ on is cut off.
    const Case cases[] = {
        {"de_DE.UTF-8", "fr_FR", "it_IT", "de_DE"},
        {std::nullopt, "fr_FR@euro", "it_IT", "fr_FR"},
        {"", "", "sv_SE.ISO-8859-1", "sv_SE"},
        {"C", "de_DE", std::nullopt, "en_US_POSIX"},
        {"C.UTF-8", std::nullopt, std::nullopt, "en_US_POSIX"},
        {std::nullopt, std::nullopt, "POSIX", "en_US_POSIX"},
        {std::nullopt, std::nullopt, std::nullopt, "en_US_POSIX"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment environment({{"LC_ALL", c.all}, {"LC_TIME", c.time}, {"LANG", c.lang}});
        EXPECT_EQ(DateFormatter::currentLocaleIdentifier(), c.locale) << c.locale;
    }
    // A leading colon and a zoneinfo path are both reduced to the bare zone name.
    for (const char* zone : {"Europe/Berlin", ":Europe/Berlin", "/usr/share/zoneinfo/Europe/Berlin"}) {
        ScopedEnvironment environment({{"TZ", zone}});
        EXPECT_EQ(DateFormatter::currentTimeZoneIdentifier(), "Europe/Berlin") << zone;
    }
    ScopedEnvironment environment({{"TZ", "Not/AZone"}});
    // Only the echo of an unknown name is ruled out; which zone takes its place is left open.
    EXPECT_NE(DateFormatter::currentTimeZoneIdentifier(), "Not/AZone");
}

TEST(DateFormatterTest, FormatsAndParsesInItsOwnLocaleAndZone) {
    DateFormatter german(DateFormatter::Style::Short, DateFormatter::Style::None, "de_DE", "Europe/Berlin");
    EXPECT_EQ(german.stringFromDate(0), "01:00");
    // Berlin is an hour ahead of UTC on this day, so 16:05:59 UTC reads 17:05; parsing it back
    // loses the 59 seconds.
    EXPECT_EQ(german.stringFromDate(16 * 3600 + 5 * 60 + 59), "17:05");
    EXPECT_EQ(german.dateFromString("17:05"), 16 * 3600 + 5 * 60);
    // The whole text has to match: a valid time with words after it fails too, as do bytes that
    // are no UTF-8.
    for (const char* bad : {"", "Mittag", "17:05 und mehr", "17:\xFF"}) EXPECT_FALSE(german.dateFromString(bad)) << bad;
}

TEST(DateFormatterTest, ReferenceDateIsLocalMidnightOfTheDayHoldingTheEpoch) {
    struct Case {
        const char* zone;
        double reference;
    };
    // In New York the epoch falls at 19:00 on 31 December, so that day's midnight lies 19 hours
    // before it; in Berlin it falls at 01:00, one hour after midnight.
    const Case cases[] = {
        {"UTC", 0},
        {"Europe/Berlin", -3600},
        {"Asia/Kolkata", -(5 * 3600 + 30 * 60)},
        {"America/New_York", -19 * 3600},
        {"Pacific/Honolulu", -14 * 3600},
    };
    for (const Case& c : cases) {
        DateFormatter formatter(DateFormatter::Style::Short, DateFormatter::Style::None, "en_US", c.zone);
        EXPECT_EQ(HVTimeFormatter::referenceDateFor(formatter), c.reference) << c.zone;
    }
}

// The shared formatter takes the locale and zone of its first use: west of
// UTC, where the reference date lies on the day before the parsed times.
// The process's own are back after the suite.
class TimeFormatterTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        environment().emplace();
        environment()->set("LC_ALL", "en_US.UTF-8");
        environment()->set("TZ", "America/New_York");
    }
    static void TearDownTestSuite() {
        environment().reset();
        // Makes the C library read TZ again, or it could go on using New York.
        tzset();
    }
    static std::optional<ScopedEnvironment>& environment() {
        static std::optional<ScopedEnvironment> environment;
        return environment;
    }
};

TEST_F(TimeFormatterTest, TimeOfDayRoundTripDropsTheSeconds) {
    for (int seconds : {0, 59, 3661, 12 * 3600, 23 * 3600 + 59 * 60 + 59}) {
        std::string text = HVTimeFormatter::stringFromSeconds(seconds);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(HVTimeFormatter::secondsFromTimeString(text), seconds - seconds % 60) << text;
    }
    EXPECT_EQ(HVTimeFormatter::secondsFromTimeString("1:01 PM"), 13 * 3600 + 60);
    // Unreadable text gives the same 0 as midnight, whereas dateFromString reports it as no date.
    EXPECT_EQ(HVTimeFormatter::secondsFromTimeString("not a time"), 0);
}

TEST_F(TimeFormatterTest, SharedFormatterParsesAndFormatsDates) {
    // 1970-01-01 01:01 in New York.
    double moment = 6 * 3600 + 60;
    EXPECT_EQ(HVTimeFormatter::dateFromString(HVTimeFormatter::stringFromDate(moment)), moment);
    EXPECT_FALSE(HVTimeFormatter::dateFromString("25 o'clock"));
}

TEST(PlayTimeTest, EachHourRuleOverTheSameSeconds) {
    using Hours = HVTimeFormatter::Hours;
    struct Case {
        double seconds;
        const char* never;
        const char* fromAnHour;
        const char* pastAnHour;
    };
    // At exactly 3600 only FromAnHour shows hours; 3600.5 is already past the hour because the
    // comparison comes before the fraction is dropped. Negative parts each keep their sign: -61 is
    // -1 minute and -1 second. 1e12 is held at 2147483647, the largest 32-bit int, which is
    // 35791394 minutes and 7 seconds.
    const Case cases[] = {
        {0, "0:00", "0:00", "0:00"},
        {59, "0:59", "0:59", "0:59"},
        {59.9, "0:59", "0:59", "0:59"},
        {60, "1:00", "1:00", "1:00"},
        {3599, "59:59", "59:59", "59:59"},
        {3600, "60:00", "1:00:00", "60:00"},
        {3600.5, "60:00", "1:00:00", "1:00:00"},
        {3601, "60:01", "1:00:01", "1:00:01"},
        {86400, "1440:00", "24:00:00", "24:00:00"},
        {-61, "-1:-1", "-1:-1", "-1:-1"},
        {-5, "0:-5", "0:-5", "0:-5"},
        {std::nan(""), "0:00", "0:00", "0:00"},
        {1e12, "35791394:07", "596523:14:07", "596523:14:07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HVTimeFormatter::playTimeString(c.seconds), c.never) << c.seconds;
        EXPECT_EQ(HVTimeFormatter::playTimeString(c.seconds, Hours::FromAnHour), c.fromAnHour) << c.seconds;
        EXPECT_EQ(HVTimeFormatter::playTimeString(c.seconds, Hours::PastAnHour), c.pastAnHour) << c.seconds;
    }
}

}  // namespace
}  // namespace hv
