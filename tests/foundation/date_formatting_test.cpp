/*
 * Checks calendar arithmetic and date formatting against fixed instants, chosen around clock
 * changes and the ends of days, weeks and months. Expected values sit in tables as ISO texts with
 * an offset: at() parses them and iso() brings both sides to UTC text, so a comparison is about
 * the instant and not about how a QDateTime holds it. Tests of the arithmetic build AppCalendar
 * with a zone of their own, while AppCalendar::current(), the formatters, the hour labels and the
 * log timestamp depend on the shared language or application zone. The fixture resets both around
 * each test.
 */
#include "foundation/date_formatting.h"
#include "foundation/app_language.h"
#include "foundation/app_time_zone.h"
#include "foundation/locale_settings.h"
#include "support/shared_preferences_scope.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace date_formatting_test {

namespace {

// The case tables below hold references to these zones, so the zones have to outlive them.
const QTimeZone kTokyo("Asia/Tokyo");
const QTimeZone kBerlin("Europe/Berlin");
const QTimeZone kSantiago("America/Santiago");  // its clocks skip midnight on 2025-09-07
const QTimeZone kNewYork("America/New_York");   // 01:00 to 02:00 happens twice on 2025-11-02

// A text that does not parse gives an invalid QDateTime, which iso() turns into an empty string,
// so the texts in the tables have to be well formed.
QDateTime at(const char* isoWithOffset) {
    return QDateTime::fromString(QString::fromUtf8(isoWithOffset), Qt::ISODate);
}
// Drops the offset and the milliseconds: 2025-03-09T12:00:00+09:00 becomes "2025-03-09T03:00:00Z".
// A std::string keeps the text readable in a failure message.
std::string iso(const QDateTime& moment) {
    return moment.toUTC().toString(Qt::ISODate).toStdString();
}

class DateFormattingTest : public ::testing::Test {
protected:
    void SetUp() override {
        LocaleSettings::resetForTesting();
        // Tests that set no zone rely on the one this reset leaves, which is nine hours ahead of
        // UTC: the log timestamp test expects 22:05 UTC as 07:05 of the next day.
        resetAppTimeZoneForTesting();
    }
    void TearDown() override {
        // Resetting again here keeps a test's language and zone from reaching tests outside this
        // fixture.
        LocaleSettings::resetForTesting();
        resetAppTimeZoneForTesting();
    }
    static void language(const char* code) { LocaleSettings::shared().setSelection(QString::fromUtf8(code)); }

    // Declared before the scope that is built from it, and so destroyed after it. Both members
    // exist before SetUp() and until after TearDown(), so the resets run with this store in place.
    InMemoryPreferencesStore m_store;
    SharedPreferencesScope m_sharedStore{m_store};
};

TEST_F(DateFormattingTest, StartOfWeekAndMonthInTheCalendarsZone) {
    struct Case {
        const QTimeZone& zone;
        const char* moment;
        const char* mondayWeek;
        const char* sundayWeek;
        const char* month;
    };
    // In the first row 9 March 2025 is a Sunday, so a week that begins on Monday started six days
    // earlier, on 3 March, while a week that begins on Sunday starts that same day.
    const Case cases[] = {
        {kTokyo, "2025-03-09T12:00:00+09:00", "2025-03-03T00:00:00+09:00", "2025-03-09T00:00:00+09:00",
         "2025-03-01T00:00:00+09:00"},
        // Monday 00:30 in Tokyo is still Sunday in UTC.
        {kTokyo, "2025-03-09T15:30:00Z", "2025-03-10T00:00:00+09:00", "2025-03-09T00:00:00+09:00",
         "2025-03-01T00:00:00+09:00"},
        {kTokyo, "2025-03-31T23:30:00+09:00", "2025-03-31T00:00:00+09:00", "2025-03-30T00:00:00+09:00",
         "2025-03-01T00:00:00+09:00"},
        {kTokyo, "2025-03-31T16:00:00Z", "2025-03-31T00:00:00+09:00", "2025-03-30T00:00:00+09:00",
         "2025-04-01T00:00:00+09:00"},
        // Berlin moves to summer time on Sunday 2025-03-30 at 02:00.
        {kBerlin, "2025-03-30T12:00:00+02:00", "2025-03-24T00:00:00+01:00", "2025-03-30T00:00:00+01:00",
         "2025-03-01T00:00:00+01:00"},
        {kBerlin, "2025-03-31T00:30:00+02:00", "2025-03-31T00:00:00+02:00", "2025-03-30T00:00:00+01:00",
         "2025-03-01T00:00:00+01:00"},
        {kBerlin, "2025-03-31T23:30:00+02:00", "2025-03-31T00:00:00+02:00", "2025-03-30T00:00:00+01:00",
         "2025-03-01T00:00:00+01:00"},
        {kBerlin, "2025-04-01T00:10:00+02:00", "2025-03-31T00:00:00+02:00", "2025-03-30T00:00:00+01:00",
         "2025-04-01T00:00:00+02:00"},
        // Where midnight does not exist, a day starts at 01:00.
        {kSantiago, "2025-09-07T12:00:00-03:00", "2025-09-01T00:00:00-04:00", "2025-09-07T01:00:00-03:00",
         "2025-09-01T00:00:00-04:00"},
    };
    for (const Case& c : cases) {
        const AppCalendar calendar(c.zone);
        const QDateTime moment = at(c.moment);
        // Stops at a moment that does not parse, before it can reach the calendar.
        ASSERT_TRUE(moment.isValid()) << c.moment;
        // The flag selects the first day of the week: true for Monday, false for Sunday.
        EXPECT_EQ(iso(calendar.startOfWeek(moment, true)), iso(at(c.mondayWeek))) << c.moment;
        EXPECT_EQ(iso(calendar.startOfWeek(moment, false)), iso(at(c.sundayWeek))) << c.moment;
        EXPECT_EQ(iso(calendar.startOfMonth(moment)), iso(at(c.month))) << c.moment;
    }
}

TEST_F(DateFormattingTest, CurrentCalendarFollowsTheApplicationZone) {
    // This instant is 00:30 on 10 March in Tokyo and 16:30 on 9 March in Berlin, so the date alone
    // tells which zone was used.
    const QDateTime mondayInTokyo = at("2025-03-09T15:30:00Z");
    EXPECT_EQ(AppCalendar::current().dateOf(mondayInTokyo), QDate(2025, 3, 10));
    setAppTimeZone(QStringLiteral("Europe/Berlin"));
    // current() is asked again after the zone has changed; a calendar kept from before the change
    // would not show that the new zone is picked up.
    EXPECT_EQ(AppCalendar::current().dateOf(mondayInTokyo), QDate(2025, 3, 9));
    // The first and last second of a day that lasts 23 hours: the instants are 22:59:59 apart and
    // their offsets differ, yet the date is the same.
    EXPECT_TRUE(
        AppCalendar::current().isSameDay(at("2025-03-30T00:00:00+01:00"), at("2025-03-30T23:59:59+02:00")));
    // One second apart, but on either side of midnight.
    EXPECT_FALSE(
        AppCalendar::current().isSameDay(at("2025-03-30T23:59:59+02:00"), at("2025-03-31T00:00:00+02:00")));
}

TEST_F(DateFormattingTest, AddingDaysKeepsTheWallClockAcrossDaylightSaving) {
    struct Case {
        const QTimeZone& zone;
        const char* moment;
        int days;
        const char* expected;
    };
    // In the first row only 23 hours pass, from 11:00 to 10:00 UTC, because the clocks go forward
    // in between. Adding 24 hours would give 13:00 instead of 12:00.
    const Case cases[] = {
        {kBerlin, "2025-03-29T12:00:00+01:00", 1, "2025-03-30T12:00:00+02:00"},
        {kBerlin, "2025-03-31T00:00:00+02:00", -1, "2025-03-30T00:00:00+01:00"},
        {kBerlin, "2025-03-24T00:00:00+01:00", 6, "2025-03-30T00:00:00+01:00"},
        // A wall-clock time that the change skips moves forward by the length of the gap.
        {kBerlin, "2025-03-29T02:30:00+01:00", 1, "2025-03-30T03:30:00+02:00"},
        {kSantiago, "2025-09-01T00:00:00-04:00", 6, "2025-09-07T01:00:00-03:00"},
        {kSantiago, "2025-09-08T00:00:00-03:00", -1, "2025-09-07T01:00:00-03:00"},
        {kTokyo, "2024-12-30T00:00:00+09:00", 6, "2025-01-05T00:00:00+09:00"},
        // No days: the moment itself, also in an hour that the clocks repeat.
        {kNewYork, "2025-11-02T01:30:00-04:00", 0, "2025-11-02T01:30:00-04:00"},
    };
    for (const Case& c : cases) {
        // at() yields a moment with a fixed offset, which knows nothing of clock changes, so the
        // rules have to come from the calendar's zone.
        const QDateTime result = AppCalendar(c.zone).addDays(at(c.moment), c.days);
        EXPECT_TRUE(result.isValid()) << c.moment;
        EXPECT_EQ(iso(result), iso(at(c.expected))) << c.moment << " + " << c.days;
        // An instant in UTC takes the arithmetic of a steady offset where it may, never across a change.
        EXPECT_EQ(iso(AppCalendar(c.zone).addDays(at(c.moment).toUTC(), c.days)), iso(at(c.expected)))
            << c.moment << " in UTC + " << c.days;
    }
}

TEST_F(DateFormattingTest, WallClockTimesOfADayThroughDaylightSaving) {
    struct Case {
        const QTimeZone& zone;
        QDate date;
        int hour;
        int minute;
        const char* expected;          // empty: invalid
        const char* formed = nullptr;  // formDateTime's, where it differs
    };
    // At 01:30 on 2 November New York's first pass is still in daylight time, four hours behind
    // UTC. 02:00 on that day occurs once, after the change, and so has the offset of five hours.
    const Case cases[] = {
        {kTokyo, QDate(2026, 3, 5), 9, 30, "2026-03-05T09:30:00+09:00"},
        // Skipped: the first instant after the gap, not the time moved by the gap's length (which is what
        // formDateTime gives, as a calendar forms a date from its fields).
        {kNewYork, QDate(2026, 3, 8), 2, 30, "2026-03-08T03:00:00-04:00", "2026-03-08T03:30:00-04:00"},
        {kSantiago, QDate(2025, 9, 7), 0, 0, "2025-09-07T01:00:00-03:00"},
        {kSantiago, QDate(2025, 9, 7), 0, 59, "2025-09-07T01:00:00-03:00", "2025-09-07T01:59:00-03:00"},
        // Repeated: the first pass.
        {kNewYork, QDate(2025, 11, 2), 1, 30, "2025-11-02T01:30:00-04:00"},
        {kBerlin, QDate(2025, 10, 26), 2, 15, "2025-10-26T02:15:00+02:00"},
        {kNewYork, QDate(2025, 11, 2), 2, 0, "2025-11-02T02:00:00-05:00"},
        {kTokyo, QDate(2026, 3, 5), 24, 0, ""},
        {kTokyo, QDate(2026, 3, 5), 9, 60, ""},
        {kTokyo, QDate(), 9, 0, ""},
    };
    for (const Case& c : cases) {
        const AppCalendar calendar(c.zone);
        const QDateTime result = calendar.wallClockTime(c.date, c.hour, c.minute);
        const QDateTime formed = calendar.formDateTime(c.date, c.hour, c.minute);
        const std::string label = c.date.toString(Qt::ISODate).toStdString() + " " + std::to_string(c.hour) +
                                  ":" + std::to_string(c.minute);
        // Hour 24, minute 60 and a null date must give an invalid result, not roll over into the
        // next hour or day. Such a row has no instant to compare, so the loop moves on before
        // parsing its empty text.
        if (*c.expected == '\0') {
            EXPECT_FALSE(result.isValid()) << label;
            EXPECT_FALSE(formed.isValid()) << label;
            continue;
        }
        ASSERT_TRUE(result.isValid()) << label;
        // wallClockTime() has to return its result in UTC. For formDateTime() only the instant is
        // compared, not the form it is held in.
        EXPECT_EQ(result.timeSpec(), Qt::UTC) << label;
        EXPECT_EQ(iso(result), iso(at(c.expected))) << label;
        // A row without a text of its own for formDateTime() expects the same instant from both
        // functions.
        EXPECT_EQ(iso(formed), iso(at(c.formed ? c.formed : c.expected))) << label;
    }
}

TEST_F(DateFormattingTest, AddingMonthsClampsToTheMonthsEnd) {
    struct Case {
        const QTimeZone& zone;
        const char* moment;
        int months;
        const char* expected;
    };
    // Months carry into years, and the day is cut to the length of the target month: December 2025
    // plus 14 is month 26 counted from January 2025, which is February 2027, and 29 February 2024
    // plus 12 months is 28 February 2025.
    const Case cases[] = {
        {kTokyo, "2026-01-31T10:00:00+09:00", 1, "2026-02-28T10:00:00+09:00"},
        {kTokyo, "2024-02-29T00:00:00+09:00", 12, "2025-02-28T00:00:00+09:00"},
        {kTokyo, "2025-03-31T08:15:00+09:00", -1, "2025-02-28T08:15:00+09:00"},
        {kTokyo, "2025-12-10T00:00:00+09:00", 14, "2027-02-10T00:00:00+09:00"},
        // A month later the wall time falls in the spring gap: moved forward by it.
        {kNewYork, "2026-02-08T02:30:00-05:00", 1, "2026-03-08T03:30:00-04:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(iso(AppCalendar(c.zone).addMonths(at(c.moment), c.months)), iso(at(c.expected)))
            << c.moment << " + " << c.months;
        // The months have to be counted on the zone's date, not on the UTC one. Midnight of 29
        // February 2024 in Tokyo is 28 February 15:00 UTC; twelve months added there give 28
        // February 2025 15:00 UTC, which is already 1 March in Tokyo.
        EXPECT_EQ(iso(AppCalendar(c.zone).addMonths(at(c.moment).toUTC(), c.months)), iso(at(c.expected)))
            << c.moment << " in UTC + " << c.months;
    }
}

TEST_F(DateFormattingTest, LenientDatesDaysInMonthAndWeekdays) {
    struct Case {
        int year;
        int month;
        int day;
        QDate expected;
    };
    // Only the day is lenient. Day 45 of December runs 14 days past the 31st, to 14 January, and
    // day 0 is the last day of the month before. Year 0 and month 13 give a null date.
    const Case cases[] = {
        {2025, 4, 31, QDate(2025, 5, 1)},
        {2025, 2, 30, QDate(2025, 3, 2)},
        {2024, 2, 30, QDate(2024, 3, 1)},
        {2025, 12, 45, QDate(2026, 1, 14)},
        {2025, 3, 0, QDate(2025, 2, 28)},
        {2025, 4, 1, QDate(2025, 4, 1)},
        {0, 4, 1, QDate()},
        {2025, 13, 1, QDate()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppCalendar::lenientDate(c.year, c.month, c.day), c.expected)
            << c.year << "-" << c.month << "-" << c.day;
    }
    EXPECT_EQ(AppCalendar::daysInMonth(2024, 2), 29);
    EXPECT_EQ(AppCalendar::daysInMonth(2025, 2), 28);
    EXPECT_EQ(AppCalendar::daysInMonth(2025, 12), 31);
    // A month that does not exist has no days, so a caller that loops over the result does
    // nothing.
    EXPECT_EQ(AppCalendar::daysInMonth(2025, 0), 0);
    // Sunday = 1 ... Saturday = 7; the day is the zone's.
    EXPECT_EQ(AppCalendar::weekday(QDate(2025, 12, 7)), 1);
    EXPECT_EQ(AppCalendar::weekday(QDate(2025, 12, 10)), 4);
    EXPECT_EQ(AppCalendar::weekday(QDate(2025, 12, 13)), 7);
    // The same instant is 01:00 on Wednesday in Tokyo and 11:00 on Tuesday in New York, hence 4
    // and 3.
    EXPECT_EQ(AppCalendar(kTokyo).weekday(at("2025-12-09T16:00:00Z")), 4);
    EXPECT_EQ(AppCalendar(kNewYork).weekday(at("2025-12-09T16:00:00Z")), 3);
}

TEST_F(DateFormattingTest, ShortWeekdaySymbols) {
    language("en");
    // The flag only turns the list: Sunday moves from the last place to the first and the other
    // days keep their order.
    EXPECT_EQ(shortWeekdaySymbols(true).join(' ').toStdString(), "Mon Tue Wed Thu Fri Sat Sun");
    EXPECT_EQ(shortWeekdaySymbols(false).join(' ').toStdString(), "Sun Mon Tue Wed Thu Fri Sat");
    language("ja");
    EXPECT_EQ(shortWeekdaySymbols(true).join(' ').toStdString(), "月 火 水 木 金 土 日");
    language("de");
    EXPECT_EQ(shortWeekdaySymbols(true).join(' ').toStdString(), "Mo. Di. Mi. Do. Fr. Sa. So.");
}

TEST_F(DateFormattingTest, HourLabelsFollowTheLocalesClock) {
    // Hours below ten have no leading zero, so the list runs from "0:00" to "23:00". The Japanese,
    // German and French labels must all equal it.
    QStringList twentyFour;
    for (int hour = 0; hour < 24; ++hour) {
        twentyFour << QStringLiteral("%1:00").arg(hour);
    }
    // ICU 72 writes a narrow no-break space before AM and PM.
    QStringList twelve;
    for (int hour = 0; hour < 24; ++hour) {
        // Hours 0 and 12 both leave a remainder of 0 and are written as 12: hour 0 is 12 AM, hour
        // 12 is 12 PM and hour 13 is 1 PM.
        twelve
            << QStringLiteral("%1\u202F%2").arg(hour % 12 == 0 ? 12 : hour % 12).arg(hour < 12 ? "AM" : "PM");
    }
    language("ja");
    EXPECT_EQ(hourLabels(), twentyFour);
    // The repeated call and the switches to English and back show that the labels follow the
    // current language and not an earlier call.
    EXPECT_EQ(hourLabels(), twentyFour);
    language("en");
    EXPECT_EQ(hourLabels(), twelve);
    EXPECT_EQ(hourLabels().first().toStdString(), "12\u202FAM");
    EXPECT_EQ(hourLabels().at(13).toStdString(), "1\u202FPM");
    language("ja");
    EXPECT_EQ(hourLabels(), twentyFour);
    // German and French hour patterns ("HH 'Uhr'", "HH 'h'") hold an "h" only inside quoted text.
    language("de");
    EXPECT_EQ(hourLabels(), twentyFour);
    language("fr");
    EXPECT_EQ(hourLabels(), twentyFour);
}

TEST_F(DateFormattingTest, LogTimestampIsFixedWhateverTheLanguage) {
    const QDateTime moment = at("2025-03-08T22:05:00Z");
    // Some of these locales have digits of their own, and Thai by default counts Buddhist years,
    // in which 2025 is 2568. None of that may reach the log.
    for (const char* code : {"ja", "en", "ar", "hi", "th"}) {
        language(code);
        EXPECT_EQ(logTimestamp(moment).toStdString(), "2025-03-09 07:05:00") << code;
    }
    setAppTimeZone(QStringLiteral("Europe/Berlin"));
    // The last second before summer time and the first one after it: the clock goes from 01:59:59
    // straight to 03:00:00.
    EXPECT_EQ(logTimestamp(at("2025-03-30T00:59:59Z")).toStdString(), "2025-03-30 01:59:59");
    EXPECT_EQ(logTimestamp(at("2025-03-30T01:00:00Z")).toStdString(), "2025-03-30 03:00:00");
}

TEST_F(DateFormattingTest, FormattersUseTheLanguageAndTheApplicationZone) {
    // 10:30 in Tokyo, and 3:30 in Berlin, half an hour after the clocks went forward at 01:00 UTC.
    const QDateTime moment = at("2025-03-30T01:30:00Z");
    language("en");
    // In an ICU template "j" stands for the hour in the locale's preferred form, so the same
    // template gives "3:30 AM" in English and "3:30" in Japanese.
    EXPECT_EQ(makeDateFormatter(QStringLiteral("jmm")).format(moment).toStdString(), "10:30\u202FAM");
    setAppTimeZone(QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(makeDateFormatter(QStringLiteral("jmm")).format(moment).toStdString(), "3:30\u202FAM");
    language("ja");
    EXPECT_EQ(makeDateFormatter(QStringLiteral("MMMdE")).format(moment).toStdString(), "3月30日(日)");
    EXPECT_EQ(makeDateFormatter(QStringLiteral("jmm")).format(moment).toStdString(), "3:30");
}

// The numbers of dates are written with Latin digits in every language, as the rest of the interface
// writes them; names and the order of the fields stay the language's own.
TEST_F(DateFormattingTest, EveryLanguageWritesDatesWithLatinDigits) {
    const QDateTime moment = at("2025-03-30T05:30:00Z");  // 14:30 in Tokyo
    // Returns the offending digits rather than a flag, so that a failure prints them. Digits below
    // U+0080 are the Latin ones and pass.
    const auto nonLatinDigits = [](const QString& text) {
        QString found;
        for (const QChar c : text) {
            if (c.category() == QChar::Number_DecimalDigit && c.unicode() >= 0x80) {
                found += c;
            }
        }
        return found;
    };
    for (const AppLanguage& each : AppLanguage::all()) {
        language(each.code.toUtf8().constData());
        QStringList texts = hourLabels();
        for (const char* templateText : {"yMMMd", "yMMMM", "MMMdE", "MMMd", "jmm", "d", "y"}) {
            texts << makeDateFormatter(QString::fromLatin1(templateText)).format(moment);
        }
        for (const QString& text : texts) {
            EXPECT_EQ(nonLatinDigits(text), QString())
                << each.code.toStdString() << ": " << text.toStdString();
        }
    }
    // The exact texts show that the month's name, the order of the fields and the day period
    // remain the language's own while the digits are Latin.
    language("ar");
    EXPECT_EQ(makeDateFormatter(QStringLiteral("yMMMd")).format(moment).toStdString(), "30 مارس 2025");
    EXPECT_EQ(hourLabels().at(14).toStdString(), "2 م");
    language("ja");
    EXPECT_EQ(makeDateFormatter(QStringLiteral("yMMMd")).format(moment).toStdString(), "2025年3月30日");
}

}  // namespace

}  // namespace date_formatting_test
