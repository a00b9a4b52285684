/*
 * Checks the alert value type, how a newly chosen alert is merged into an event's list of reminder
 * minutes, and the texts for reminder offsets and times of day. Offsets count minutes back from
 * the start, so a larger number is an earlier alert. The label tests run tables under a language
 * object, and those that print a clock time also hold a time zone object for the whole test.
 */
#include "models/event_alert.h"

#include "model_test_support.h"

#include <QSet>

#include <gtest/gtest.h>

namespace event_alert_test {

namespace {

TEST(EventAlert, IdentityAndEquality) {
    EXPECT_EQ(EventAlert::minutes(0).id(), "m0");
    EXPECT_EQ(EventAlert::minutes(5).id(), "m5");
    EXPECT_EQ(EventAlert::calendarDefault().id(), "default");
    EXPECT_EQ(EventAlert::none().id(), "none");
    EXPECT_NE(EventAlert::minutes(0), EventAlert::calendarDefault());
    EXPECT_NE(EventAlert::minutes(0), EventAlert::none());
    EXPECT_EQ(EventAlert::minutes(15), EventAlert::minutes(15));
    EXPECT_NE(EventAlert::minutes(15), EventAlert::minutes(10));
    // The set drops the repeated 15 through equality and hash together, which leaves two entries
    // out of three.
    const QSet<EventAlert> alerts{EventAlert::minutes(15), EventAlert::minutes(15), EventAlert::none()};
    EXPECT_EQ(alerts.size(), 2);
}

// The editor shows one alert of a list, the earliest; a choice made there changes only that one.
TEST(EventAlert, AChoiceReplacesOnlyTheAlertTheListShows) {
    using Minutes = std::optional<QList<qint64>>;
    // An absent list means the calendar's defaults apply, while an empty one means no alerts; the
    // rows keep the two apart.
    struct Row {
        const char* name;
        EventAlert chosen;
        Minutes current;
        Minutes saved;
    };
    // The shown alert is the one with the most minutes. In the first row 1440 gives way to 30 and
    // 10 stays; in the second 60 becomes 10, which the list already has, so a single 10 is left.
    const Row rows[] = {
        {"the day before replaced, ten minutes kept", EventAlert::minutes(30), QList<qint64>{10, 1440},
         QList<qint64>{10, 30}},
        {"the new time is one the list has already", EventAlert::minutes(10), QList<qint64>{10, 60},
         QList<qint64>{10}},
        {"a list of one", EventAlert::minutes(5), QList<qint64>{15}, QList<qint64>{5}},
        {"no list: the calendar's default had shown", EventAlert::minutes(5), std::nullopt, QList<qint64>{5}},
        {"an empty list: no alert had shown", EventAlert::minutes(5), QList<qint64>{}, QList<qint64>{5}},
        {"no alert takes every alert away", EventAlert::none(), QList<qint64>{10, 1440}, QList<qint64>{}},
        {"the calendar's default", EventAlert::calendarDefault(), QList<qint64>{10, 1440}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.chosen.reminderMinutesReplacingShown(row.current), row.saved);
    }
}

struct OffsetCase {
    qint64 minutes;
    const char* japanese;
    const char* english;
};

TEST(ReminderOffsetLabel, DaysHoursMinutesInBothLanguages) {
    // The largest unit that divides the offset exactly is used: 1500 is no whole number of days
    // but is 25 hours, and 90 stays in minutes. The English singular "day" is for exactly 1, hence
    // "-1 days".
    const OffsetCase cases[] = {
        {0, "開始時刻", "At start time"},  {1440, "1日前", "1 day before"},
        {2880, "2日前", "2 days before"},  {120, "2時間前", "2 hr before"},
        {60, "1時間前", "1 hr before"},    {1500, "25時間前", "25 hr before"},
        {90, "90分前", "90 min before"},   {5, "5分前", "5 min before"},
        {-60, "-1時間前", "-1 hr before"}, {-1440, "-1日前", "-1 days before"},
    };
    {
        // The inner block ends the Japanese object's life before the English one is made, so the
        // two do not overlap.
        const InterfaceLanguage japanese("ja");
        for (const OffsetCase& c : cases) {
            EXPECT_EQ(reminderOffsetLabel(c.minutes), QString::fromUtf8(c.japanese)) << c.minutes;
        }
    }
    const InterfaceLanguage english("en");
    for (const OffsetCase& c : cases) {
        EXPECT_EQ(reminderOffsetLabel(c.minutes), QString::fromUtf8(c.english)) << c.minutes;
    }
}

TEST(MinuteOfDayText, LanguageClock) {
    const ApplicationTimeZone zone("Asia/Tokyo");
    {
        const InterfaceLanguage japanese("ja");
        EXPECT_EQ(minuteOfDayText(540), "9:00");
        EXPECT_EQ(minuteOfDayText(0), "0:00");
        EXPECT_EQ(minuteOfDayText(1439), "23:59");
        // Beyond a day the hours roll over.
        EXPECT_EQ(minuteOfDayText(1500), "1:00");
    }
    const InterfaceLanguage english("en");
    const QString nine = minuteOfDayText(540);
    // Just the two ends are compared, since the kind of space before AM can differ between
    // versions of the locale data.
    EXPECT_TRUE(nine.startsWith("9:00") && nine.endsWith("AM")) << nine.toStdString();
    const QString midnight = minuteOfDayText(0);
    EXPECT_TRUE(midnight.startsWith("12:00") && midnight.endsWith("AM")) << midnight.toStdString();
    EXPECT_TRUE(minuteOfDayText(13 * 60 + 5).startsWith("1:05"));
}

TEST(AllDayReminderLabel, DayBeforeAndDaysBeforeAtTimes) {
    const ApplicationTimeZone zone("Asia/Tokyo");
    {
        const InterfaceLanguage japanese("ja");
        // For a positive offset the day count is rounded up and the rest is a time on that day:
        // 2340 lies within 2 days, and 2880 - 2340 = 540 minutes is 9:00. A whole multiple such as
        // 1440 is midnight of the day before. The English column is not read in this test.
        const OffsetCase cases[] = {
            {0, "当日 0:00", ""},     {-540, "当日 0:00", ""},   {900, "前日 9:00", ""},
            {1440, "前日 0:00", ""},  {1, "前日 23:59", ""},     {2340, "2日前 9:00", ""},
            {2880, "2日前 0:00", ""}, {1441, "2日前 23:59", ""}, {4320, "3日前 0:00", ""},
        };
        for (const OffsetCase& c : cases) {
            EXPECT_EQ(allDayReminderLabel(c.minutes), QString::fromUtf8(c.japanese)) << c.minutes;
        }
    }
    const InterfaceLanguage english("en");
    // The clock part is taken from minuteOfDayText, so these lines check the wording around it
    // without fixing its exact characters.
    EXPECT_EQ(allDayReminderLabel(-540), "On the day at " + minuteOfDayText(0));
    EXPECT_EQ(allDayReminderLabel(900), "The day before at " + minuteOfDayText(540));
    EXPECT_EQ(allDayReminderLabel(2340), "2 days before at " + minuteOfDayText(540));
    EXPECT_EQ(allDayReminderLabel(2880), "2 days before at " + minuteOfDayText(0));
}

}  // namespace

}  // namespace event_alert_test
