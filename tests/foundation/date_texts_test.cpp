/*
 * Checks the phrases that describe events in time: countdowns, time ranges, day headings and week
 * spans, compared as exact texts mainly in English and Japanese. The functions take instants but
 * write them in the shared language and application zone, so use() has to set both before a text
 * is asked for. Where "now" matters it is either passed in or taken from a SettableClock, which
 * keeps the results independent of the real time. The fixture builds on TextsFixture, whose
 * writeTable() supplies translations for one test.
 */
#include "foundation/date_texts.h"
#include "foundation/app_time_zone.h"
#include "foundation/locale_settings.h"
#include "support/settable_clock.h"
#include "texts_fixture.h"

#include <gtest/gtest.h>

namespace date_texts_test {

namespace {

// Expected English texts are what ICU 72 prints: a narrow no-break space (U+202F) before AM and PM.

QDateTime at(const char* isoWithOffset) {
    // The offset in the text fixes the instant, so the zone of the process plays no part in
    // reading it.
    return QDateTime::fromString(QString::fromUtf8(isoWithOffset), Qt::ISODate);
}

class DateTextsTest : public TextsFixture {
protected:
    void SetUp() override {
        // The base is set up first and torn down last, so the application zone is reset while the
        // base's setup is in place.
        TextsFixture::SetUp();
        resetAppTimeZoneForTesting();
    }
    void TearDown() override {
        resetAppTimeZoneForTesting();
        TextsFixture::TearDown();
    }
    static void use(const char* language, const char* zone) {
        LocaleSettings::shared().setSelection(QString::fromUtf8(language));
        setAppTimeZone(QString::fromUtf8(zone));
    }
};

// A time range reads in the interface's direction whatever its times hold: right to left in Hebrew (digits
// only) and Arabic (its own letters) alike, and unmarked left to right.
TEST_F(DateTextsTest, ATimeRangeReadsInTheInterfacesDirection) {
    struct Case {
        const char* language;
        bool rightToLeft;
        const char* text;  // without the direction mark; empty: not compared
    };
    const Case cases[] = {
        {"en", false, "3:00\u202FPM–5:00\u202FPM"},
        {"ja", false, "15:00〜17:00"},
        {"he", true, "15:00–17:00"},
        {"ar", true, ""},
    };
    for (const Case& c : cases) {
        // Names the language in a failure message, since the checks below do not all print it.
        SCOPED_TRACE(c.language);
        use(c.language, "Asia/Tokyo");
        const QString range = timeRangeText(at("2026-04-20T15:00:00+09:00"), at("2026-04-20T17:00:00+09:00"));
        // isRightToLeft() goes by the first strongly directional character. Digits, colons and the
        // dash have none, so the Hebrew range can pass only if it carries a direction mark.
        EXPECT_EQ(range.isRightToLeft(), c.rightToLeft) << range.toStdString();
        if (*c.text != '\0') {
            // U+200F is the right-to-left mark. It is taken out of a copy, so that the visible
            // text can be compared by itself.
            EXPECT_EQ(QString(range).remove(QChar(0x200F)), QString::fromUtf8(c.text));
        }
    }
}

TEST_F(DateTextsTest, CountdownBoundaries) {
    struct Case {
        qint64 secondsAhead;
        const char* en;
        const char* ja;
    };
    // Units are cut off, not rounded: 7199 seconds are 1 hour, 59 minutes and 59 seconds and read
    // "1 hr 59 min". Zero minutes are left out, as at 3600. From 86400 seconds on only whole days
    // of 24 hours count, so 172740 seconds, a minute short of two days, still read "in 1 day".
    const Case cases[] = {
        {-1, "In progress", "進行中"},
        {-86400, "In progress", "進行中"},
        {0, "Starting soon", "まもなく"},
        {30, "Starting soon", "まもなく"},
        {59, "Starting soon", "まもなく"},
        {60, "in 1 min", "あと1分"},
        {3599, "in 59 min", "あと59分"},
        {3600, "in 1 hr", "あと1時間"},
        {5400, "in 1 hr 30 min", "あと1時間30分"},
        {7199, "in 1 hr 59 min", "あと1時間59分"},
        {86340, "in 23 hr 59 min", "あと23時間59分"},
        {86399, "in 23 hr 59 min", "あと23時間59分"},
        {86400, "in 1 day", "あと1日"},
        {172740, "in 1 day", "あと1日"},
        {172800, "in 2 days", "あと2日"},
        {30 * 86400 + 3599, "in 30 days", "あと30日"},
    };
    const QDateTime now = at("2025-03-09T09:00:00+09:00");
    for (const char* language : {"en", "ja"}) {
        use(language, "Asia/Tokyo");
        for (const Case& c : cases) {
            EXPECT_EQ(countdownText(now.addSecs(c.secondsAhead), now).toStdString(),
                      language[0] == 'e' ? c.en : c.ja)
                << language << " " << c.secondsAhead;
        }
    }
}

TEST_F(DateTextsTest, CountdownDaysUseTheTablesPluralEntries) {
    // The "##one" key holds the singular and the plain key serves the other counts. The table has
    // no entry for hours.
    writeTable(QStringLiteral("de"),
               R"({"in %d days##one": "in %d Tag", "in %d days": "in %d Tagen", "in %d min": "in %d Min."})");
    use("de", "Asia/Tokyo");
    const QDateTime now = at("2025-03-09T09:00:00+09:00");
    // 86400 seconds make a count of 1, which takes the "##one" entry; two days take the plain one.
    EXPECT_EQ(countdownText(now.addSecs(86400), now).toStdString(), "in 1 Tag");
    EXPECT_EQ(countdownText(now.addSecs(2 * 86400), now).toStdString(), "in 2 Tagen");
    EXPECT_EQ(countdownText(now.addSecs(600), now).toStdString(), "in 10 Min.");
    // With no German entry for hours, the English text is used.
    EXPECT_EQ(countdownText(now.addSecs(3600), now).toStdString(), "in 1 hr");
}

struct RangeCase {
    const char* zone;
    const char* start;
    // For an all-day event this is the midnight after the last day, so an event from 9 to 12 March
    // reads as 9 to 11 March. An end equal to the start still reads as that one day.
    const char* end;
    bool allDay;
    const char* en;
    const char* ja;
};

TEST_F(DateTextsTest, EventTimeRanges) {
    // A timed event that ends on the day it starts shows the date once. For all-day events the
    // last day cannot be found by taking 24 hours from the end: in Berlin, midnight of 31 March
    // less 24 hours is 23:00 on 29 March, a day too early.
    const RangeCase cases[] = {
        {"Asia/Tokyo", "2025-03-09T00:00:00+09:00", "2025-03-10T00:00:00+09:00", true, "Sun, Mar 9",
         "3月9日(日)"},
        {"Asia/Tokyo", "2025-03-09T00:00:00+09:00", "2025-03-12T00:00:00+09:00", true,
         "Sun, Mar 9 – Tue, Mar 11", "3月9日(日) 〜 3月11日(火)"},
        {"Asia/Tokyo", "2025-03-09T00:00:00+09:00", "2025-03-09T00:00:00+09:00", true, "Sun, Mar 9",
         "3月9日(日)"},
        {"Asia/Tokyo", "2025-03-09T10:00:00+09:00", "2025-03-09T11:30:00+09:00", false,
         "Sun, Mar 9 10:00\u202FAM – 11:30\u202FAM", "3月9日(日) 10:00 〜 11:30"},
        {"Asia/Tokyo", "2025-03-09T23:00:00+09:00", "2025-03-10T01:00:00+09:00", false,
         "Sun, Mar 9 11:00\u202FPM – Mon, Mar 10 1:00\u202FAM", "3月9日(日) 23:00 〜 3月10日(月) 1:00"},
        // Berlin's day of the change to summer time has 23 hours.
        {"Europe/Berlin", "2025-03-30T00:00:00+01:00", "2025-03-31T00:00:00+02:00", true, "Sun, Mar 30",
         "3月30日(日)"},
        {"Europe/Berlin", "2025-03-29T00:00:00+01:00", "2025-03-31T00:00:00+02:00", true,
         "Sat, Mar 29 – Sun, Mar 30", "3月29日(土) 〜 3月30日(日)"},
        {"Europe/Berlin", "2025-03-30T01:30:00+01:00", "2025-03-30T03:30:00+02:00", false,
         "Sun, Mar 30 1:30\u202FAM – 3:30\u202FAM", "3月30日(日) 1:30 〜 3:30"},
        {"Europe/Berlin", "2025-03-29T23:30:00+01:00", "2025-03-30T00:30:00+01:00", false,
         "Sat, Mar 29 11:30\u202FPM – Sun, Mar 30 12:30\u202FAM", "3月29日(土) 23:30 〜 3月30日(日) 0:30"},
        // Santiago skips midnight on 2025-09-07, the last day of this event.
        {"America/Santiago", "2025-09-06T00:00:00-04:00", "2025-09-08T00:00:00-03:00", true,
         "Sat, Sep 6 – Sun, Sep 7", "9月6日(土) 〜 9月7日(日)"},
    };
    for (const char* language : {"en", "ja"}) {
        for (const RangeCase& c : cases) {
            // Set for each row, because the zone changes from row to row.
            use(language, c.zone);
            EXPECT_EQ(eventTimeRangeText(at(c.start), at(c.end), c.allDay).toStdString(),
                      language[0] == 'e' ? c.en : c.ja)
                << language << " " << c.zone << " " << c.start;
        }
    }
}

// The heading changes at midnight of the application zone, not of the process zone (Los Angeles in
// the tests, where both instants below fall on 9 March).
TEST_F(DateTextsTest, DayHeadingsChangeAtMidnightOfTheApplicationZone) {
    struct Case {
        const char* date;
        const char* beforeMidnight;
        const char* afterMidnight;
    };
    // dayHeadingText() with one argument takes the current time from this clock; the calls with a
    // second argument are given it.
    SettableClock clock(at("2025-03-09T23:59:59+09:00"));
    use("en", "Asia/Tokyo");
    const Case english[] = {
        {"2025-03-08T12:00:00+09:00", "Sat, Mar 8", "Sat, Mar 8"},
        {"2025-03-09T00:00:00+09:00", "Today, Sun, Mar 9", "Sun, Mar 9"},
        {"2025-03-10T23:59:00+09:00", "Tomorrow, Mon, Mar 10", "Today, Mon, Mar 10"},
        {"2025-03-11T00:00:00+09:00", "Tue, Mar 11", "Tomorrow, Tue, Mar 11"},
    };
    for (const Case& c : english) {
        // The row before has moved the clock past midnight, so it is put back first.
        clock.set(at("2025-03-09T23:59:59+09:00"));
        EXPECT_EQ(dayHeadingText(at(c.date)).toStdString(), c.beforeMidnight) << c.date;
        // One second makes it 00:00:00 on 10 March in Tokyo: what was tomorrow becomes today, and
        // today loses its prefix.
        clock.advance(1);
        EXPECT_EQ(dayHeadingText(at(c.date)).toStdString(), c.afterMidnight) << c.date;
    }

    use("ja", "Europe/Berlin");
    // In Tokyo this instant is already 06:30 on 31 March, so the expected 30 March shows that
    // Berlin's day is used.
    const QDateTime date = at("2025-03-30T23:30:00+02:00");
    EXPECT_EQ(dayHeadingText(date, at("2025-03-29T23:59:59+01:00")).toStdString(), "明日 3月30日(日)");
    EXPECT_EQ(dayHeadingText(date, at("2025-03-30T00:00:00+01:00")).toStdString(), "今日 3月30日(日)");
    EXPECT_EQ(dayHeadingText(date, at("2025-03-31T00:00:00+02:00")).toStdString(), "3月30日(日)");
}

TEST_F(DateTextsTest, WeekRanges) {
    struct Case {
        const char* zone;
        const char* weekStart;
        const char* en;
        const char* ja;
    };
    // Only the start is given; the end shown is the sixth calendar day after it, as from 30
    // December to 5 January. The year is written at the start alone, even when the week runs into
    // the next year.
    const Case cases[] = {
        {"Asia/Tokyo", "2024-12-30T00:00:00+09:00", "Dec 30, 2024 – Jan 5", "2024年12月30日 〜 1月5日"},
        {"Europe/Berlin", "2025-03-24T00:00:00+01:00", "Mar 24, 2025 – Mar 30", "2025年3月24日 〜 3月30日"},
        {"Europe/Berlin", "2025-03-30T00:00:00+01:00", "Mar 30, 2025 – Apr 5", "2025年3月30日 〜 4月5日"},
        {"America/Santiago", "2025-09-01T00:00:00-04:00", "Sep 1, 2025 – Sep 7", "2025年9月1日 〜 9月7日"},
    };
    for (const char* language : {"en", "ja"}) {
        for (const Case& c : cases) {
            use(language, c.zone);
            EXPECT_EQ(weekRangeText(at(c.weekStart)).toStdString(), language[0] == 'e' ? c.en : c.ja)
                << language << " " << c.weekStart;
        }
    }
}

}  // namespace

}  // namespace date_texts_test
