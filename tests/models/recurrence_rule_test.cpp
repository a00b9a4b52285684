/*
 * Checks the RRULE lines, labels and raw values made for the repeat choices. A start is given as a
 * Tokyo wall-clock time and converted to UTC, and rrule has to find the weekday and day of the
 * month again in the application zone. The resulting line is compared as text and then handed to
 * libical, whose occurrences must match dates written out by hand, so a line that is well formed
 * but means something else is caught. The fixture keeps the application zone in force; the tests
 * of plain values need no start and do without it.
 */
#include "models/recurrence_rule.h"

#include "model_test_support.h"

#include <libical/ical.h>

#include <gtest/gtest.h>

namespace recurrence_rule_test {

namespace {

// The first occurrences (as dates) of a rule line read by libical, for an event whose start has the
// given wall-clock date and time.
QList<QDate> occurrencesByLibical(const QString& line, const QDateTime& wallClockStart, int count) {
    icalproperty* property = icalproperty_new_from_string(line.toUtf8().constData());
    // A bad line can give no property or one of another kind, so both are tested before the rule
    // is read.
    if (property == nullptr || icalproperty_isa(property) != ICAL_RRULE_PROPERTY) {
        ADD_FAILURE() << "libical cannot read " << line.toStdString();
        if (property != nullptr) {
            icalproperty_free(property);
        }
        // ADD_FAILURE records the failure but does not return. The empty list lets the caller
        // carry on, and its comparison fails as well.
        return {};
    }
    const icalrecurrencetype recurrence = icalproperty_get_rrule(property);
    // The text carries no zone or trailing Z, so libical takes it as floating time and the dates
    // stay wall-clock dates.
    const QByteArray start = wallClockStart.toString("yyyyMMdd'T'HHmmss").toLatin1();
    icalrecur_iterator* iterator =
        icalrecur_iterator_new(recurrence, icaltime_from_string(start.constData()));
    QList<QDate> dates;
    // The rules have no end of their own, so count is what stops the loop. A rule that libical
    // cannot iterate gives no iterator and an empty list.
    for (int i = 0; iterator != nullptr && i < count; ++i) {
        const icaltimetype next = icalrecur_iterator_next(iterator);
        // A null time means that the rule has no further occurrences.
        if (icaltime_is_null_time(next)) {
            break;
        }
        dates.append(QDate(next.year, next.month, next.day));
    }
    // The iterator and the property are owned here, and leaving the loop early still passes
    // through both calls.
    icalrecur_iterator_free(iterator);
    icalproperty_free(property);
    return dates;
}

// Starts a few minutes after midnight in Tokyo, the application zone; the process zone
// (America/Los_Angeles) still has the day before.
struct StartCase {
    QDate date;
    QTime time;
};

class RecurrenceRuleTest : public ::testing::Test {
protected:
    // As a member it is built before the test body and destroyed after it, so the zone covers the
    // whole test.
    ApplicationTimeZone m_zone{QStringLiteral("Asia/Tokyo")};

    // Returning UTC hides the Tokyo date: 00:30 on the 9th becomes 15:30 on the 8th. Code that
    // reads the date without converting it gets the wrong day.
    static QDateTime tokyo(const QDate& date, const QTime& time) {
        return QDateTime(date, time, QTimeZone("Asia/Tokyo")).toUTC();
    }
};

TEST_F(RecurrenceRuleTest, LinesNameTheStartDayInTheApplicationZone) {
    // Tuesday 9 July 2024, 00:30 in Tokyo; Monday the 8th in the process zone.
    const QDateTime start = tokyo(QDate(2024, 7, 9), QTime(0, 30));
    // Guards the premise of the test. If the process zone had the same date, code that used it by
    // mistake would pass unnoticed.
    ASSERT_EQ(start.toLocalTime().date(), QDate(2024, 7, 8));
    const QDateTime wallClock(QDate(2024, 7, 9), QTime(0, 30));

    struct Case {
        RecurrenceRule rule;
        const char* line;
        QList<QDate> first;
    };
    // The 9th is the second Tuesday, as (9 - 1) / 7 + 1 is 2 in whole numbers, hence 2TU. The
    // weekdays row lists five dates so that it reaches past the weekend, from Friday the 12th to
    // Monday the 15th.
    const Case cases[] = {
        {RecurrenceRule::daily,
         "RRULE:FREQ=DAILY",
         {QDate(2024, 7, 9), QDate(2024, 7, 10), QDate(2024, 7, 11)}},
        {RecurrenceRule::weekly,
         "RRULE:FREQ=WEEKLY;BYDAY=TU",
         {QDate(2024, 7, 9), QDate(2024, 7, 16), QDate(2024, 7, 23)}},
        {RecurrenceRule::biweekly,
         "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU",
         {QDate(2024, 7, 9), QDate(2024, 7, 23), QDate(2024, 8, 6)}},
        {RecurrenceRule::weekdays,
         "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR",
         {QDate(2024, 7, 9), QDate(2024, 7, 10), QDate(2024, 7, 11), QDate(2024, 7, 12), QDate(2024, 7, 15)}},
        {RecurrenceRule::monthly,
         "RRULE:FREQ=MONTHLY;BYMONTHDAY=9",
         {QDate(2024, 7, 9), QDate(2024, 8, 9), QDate(2024, 9, 9)}},
        {RecurrenceRule::monthlyNthWeekday,
         "RRULE:FREQ=MONTHLY;BYDAY=2TU",
         {QDate(2024, 7, 9), QDate(2024, 8, 13), QDate(2024, 9, 10)}},
        {RecurrenceRule::yearly,
         "RRULE:FREQ=YEARLY",
         {QDate(2024, 7, 9), QDate(2025, 7, 9), QDate(2026, 7, 9)}},
    };
    for (const Case& c : cases) {
        const std::optional<QString> line = rrule(c.rule, start);
        ASSERT_TRUE(line.has_value()) << c.line;
        EXPECT_EQ(*line, c.line);
        // The number of dates in the row is also the number asked of libical, and the first of
        // them is the start day itself.
        EXPECT_EQ(occurrencesByLibical(*line, wallClock, c.first.size()), c.first) << c.line;
    }
    EXPECT_EQ(rrule(RecurrenceRule::none, start), std::nullopt);
}

TEST_F(RecurrenceRuleTest, LateDaysOfTheMonth) {
    struct Case {
        QDate date;  // in Tokyo, at 00:15
        RecurrenceRule rule;
        const char* line;
        QList<QDate> first;
    };
    // A weekday on the 29th or later is the fifth of its kind and surely the last, because a week
    // on is another month; -1 then finds a date in each month, where 5 would skip some. For 28
    // February the dates alone cannot tell 4WE from -1WE, since the fourth Wednesday is also the
    // last in all three months shown. The comparison of the line settles it.
    const Case cases[] = {
        // Friday the 30th: the last Friday of each month.
        {QDate(2024, 8, 30),
         RecurrenceRule::monthlyNthWeekday,
         "RRULE:FREQ=MONTHLY;BYDAY=-1FR",
         {QDate(2024, 8, 30), QDate(2024, 9, 27), QDate(2024, 10, 25)}},
        // Wednesday the 28th is still the fourth Wednesday; the 29th is the last Thursday.
        {QDate(2024, 2, 28),
         RecurrenceRule::monthlyNthWeekday,
         "RRULE:FREQ=MONTHLY;BYDAY=4WE",
         {QDate(2024, 2, 28), QDate(2024, 3, 27), QDate(2024, 4, 24)}},
        {QDate(2024, 2, 29),
         RecurrenceRule::monthlyNthWeekday,
         "RRULE:FREQ=MONTHLY;BYDAY=-1TH",
         {QDate(2024, 2, 29), QDate(2024, 3, 28), QDate(2024, 4, 25)}},
        // The 31st: months without one are skipped.
        {QDate(2024, 10, 31),
         RecurrenceRule::monthly,
         "RRULE:FREQ=MONTHLY;BYMONTHDAY=31",
         {QDate(2024, 10, 31), QDate(2024, 12, 31), QDate(2025, 1, 31)}},
        // Sunday the 1st (Saturday in the process zone).
        {QDate(2024, 9, 1),
         RecurrenceRule::weekly,
         "RRULE:FREQ=WEEKLY;BYDAY=SU",
         {QDate(2024, 9, 1), QDate(2024, 9, 8)}},
    };
    for (const Case& c : cases) {
        // At 00:15 in Tokyo it is still the day before in UTC, so 31 October would come out as the
        // 30th if the zone were left out.
        const std::optional<QString> line = rrule(c.rule, tokyo(c.date, QTime(0, 15)));
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(*line, c.line);
        EXPECT_EQ(occurrencesByLibical(*line, QDateTime(c.date, QTime(0, 15)), c.first.size()), c.first)
            << c.line;
    }
}

TEST_F(RecurrenceRuleTest, LabelsForStartInBothLanguages) {
    const QDateTime ninth = tokyo(QDate(2024, 7, 9), QTime(0, 30));         // Tuesday
    const QDateTime twentyEighth = tokyo(QDate(2024, 2, 28), QTime(0, 5));  // Wednesday
    const QDateTime thirtieth = tokyo(QDate(2024, 8, 30), QTime(0, 5));     // Friday
    {
        const InterfaceLanguage japanese("ja");
        EXPECT_EQ(labelForStart(RecurrenceRule::monthly, ninth), "毎月9日");
        EXPECT_EQ(labelForStart(RecurrenceRule::monthlyNthWeekday, ninth), "毎月第2火曜日");
        EXPECT_EQ(labelForStart(RecurrenceRule::monthlyNthWeekday, twentyEighth), "毎月第4水曜日");
        EXPECT_EQ(labelForStart(RecurrenceRule::monthlyNthWeekday, thirtieth), "毎月最終金曜日");
        // Choices other than the two monthly ones do not name the start's day, so their text is
        // the same for any start.
        EXPECT_EQ(labelForStart(RecurrenceRule::none, ninth), "繰り返さない");
        EXPECT_EQ(labelForStart(RecurrenceRule::weekly, ninth), "毎週");
    }
    const InterfaceLanguage english("en");
    EXPECT_EQ(labelForStart(RecurrenceRule::monthly, ninth), "Monthly on day 9");
    // One minute past midnight: read in UTC, this start would give day 30.
    EXPECT_EQ(labelForStart(RecurrenceRule::monthly, tokyo(QDate(2024, 10, 31), QTime(0, 1))),
              "Monthly on day 31");
    EXPECT_EQ(labelForStart(RecurrenceRule::monthlyNthWeekday, ninth), "Monthly on the second Tue");
    EXPECT_EQ(labelForStart(RecurrenceRule::monthlyNthWeekday, thirtieth), "Monthly on the last Fri");
    EXPECT_EQ(labelForStart(RecurrenceRule::none, ninth), "Does not repeat");
    EXPECT_EQ(labelForStart(RecurrenceRule::weekdays, ninth), "Every weekday");
}

TEST(RecurrenceRuleValues, RawValuesAreTheJapaneseShortLabels) {
    const InterfaceLanguage japanese("ja");
    for (const RecurrenceRule rule : allRecurrenceRules()) {
        // Holds under Japanese alone, since toRaw has fixed texts and shortLabel follows the
        // language. A change to the Japanese wording of one must be matched in the other.
        EXPECT_EQ(toRaw(rule), shortLabel(rule));
        EXPECT_EQ(fromRaw<RecurrenceRule>(toRaw(rule)), rule);
    }
    EXPECT_EQ(allRecurrenceRules().size(), 8);
    EXPECT_EQ(allRecurrenceRules().first(), RecurrenceRule::none);
    EXPECT_EQ(fromRaw<RecurrenceRule>("毎週（平日）"), RecurrenceRule::weekdays);
    // A label in another language is no raw value and gives nothing.
    EXPECT_EQ(fromRaw<RecurrenceRule>("Every weekday"), std::nullopt);
}

TEST(RecurrenceRuleValues, EnglishShortLabels) {
    const InterfaceLanguage english("en");
    const QStringList expected{"Does not repeat",
                               "Every day",
                               "Every week",
                               "Every 2 weeks",
                               "Every weekday",
                               "Every month",
                               "Every month (by weekday)",
                               "Every year"};
    QStringList labels;
    for (const RecurrenceRule rule : allRecurrenceRules()) {
        labels << shortLabel(rule);
    }
    // Comparing the whole list pins the order of allRecurrenceRules too, not just the wording.
    EXPECT_EQ(labels, expected);
}

}  // namespace

}  // namespace recurrence_rule_test
