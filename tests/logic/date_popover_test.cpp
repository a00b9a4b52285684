// The editor's date controls as arithmetic: the popover's six weeks, choosing a day or a time, the
// month arrows, the hover mark, the marks of a day and the texts. The application zone is Tokyo unless a
// test says otherwise; the process zone is Los Angeles, so a slip into the system zone shows.
#include "logic/date_popover.h"

#include "support/locale_scopes.h"

#include <gtest/gtest.h>

namespace date_popover_test {

namespace {

// Takes a wall-clock time in the zone and hands it over in UTC, so the value itself says nothing
// about the zone. 14:35 in Tokyo becomes 05:35 UTC, and code that forgets to convert shows the
// wrong hour.
QDateTime at(const char* zone, int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone(QByteArray(zone)))
        .toUTC();
}

// Seconds are part of the text, so seconds that should have been dropped show up in a comparison.
std::string onClock(const QDateTime& moment, const char* zone) {
    return moment.toTimeZone(QTimeZone(QByteArray(zone)))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toStdString();
}

TEST(DatePopoverGrid, SixWeeksFromTheWeeksFirstDayOnOrBeforeTheFirst) {
    struct Case {
        const char* name;
        QDateTime visible;
        bool weekStartsMonday;
        const char* first;
        const char* last;
    };
    // August 2026 begins on a Saturday, so Sunday weeks go back six days to 26 July, and the last
    // of the 42 cells lies 41 days further on, on 5 September.
    const Case cases[] = {
        // February 2026 begins on a Sunday and fits four rows; the grid still shows six.
        {"first on a Sunday", at("Asia/Tokyo", 2026, 2, 14, 9), false, "2026-02-01 00:00:00",
         "2026-03-14 00:00:00"},
        {"first on a Saturday", at("Asia/Tokyo", 2026, 8, 31, 23), false, "2026-07-26 00:00:00",
         "2026-09-05 00:00:00"},
        // With weeks from Monday the Sunday the 1st begins the last column.
        {"Monday weeks, first on a Sunday", at("Asia/Tokyo", 2026, 2, 14, 9), true, "2026-01-26 00:00:00",
         "2026-03-08 00:00:00"},
        {"Monday weeks, first on a Monday", at("Asia/Tokyo", 2026, 6, 10), true, "2026-06-01 00:00:00",
         "2026-07-12 00:00:00"},
    };
    for (const Case& c : cases) {
        const QList<QDateTime> days = DatePopover::gridDays(c.visible, c.weekStartsMonday);
        ASSERT_EQ(days.size(), 42) << c.name;
        EXPECT_EQ(onClock(days.first(), "Asia/Tokyo"), c.first) << c.name;
        EXPECT_EQ(onClock(days.last(), "Asia/Tokyo"), c.last) << c.name;
        for (qsizetype i = 1; i < days.size(); ++i) {
            // A full 86400 seconds holds because Tokyo has no summer time; where clocks change, a
            // day can last 23 or 25 hours.
            EXPECT_EQ(days[i - 1].secsTo(days[i]), 86400) << c.name << " day " << i;
        }
    }
}

TEST(DatePopoverChoice, ADayKeepsTheTimeWithoutSecondsAndATimeKeepsTheDay) {
    // The odd 20 seconds are there to be dropped, both by choosing a day and by choosing a time.
    const QDateTime bound = at("Asia/Tokyo", 2026, 4, 15, 14, 35, 20);
    const QDateTime nextMonth = at("Asia/Tokyo", 2026, 5, 2);
    EXPECT_EQ(onClock(DatePopover::selectDay(bound, nextMonth, false), "Asia/Tokyo"), "2026-05-02 14:35:00");
    EXPECT_EQ(onClock(DatePopover::selectDay(bound, nextMonth, true), "Asia/Tokyo"), "2026-05-02 00:00:00");

    const QList<DatePopover::TimeChoice> times = DatePopover::timeChoices();
    ASSERT_EQ(times.size(), 96);
    EXPECT_EQ(times.first().label, QStringLiteral("0:00"));
    EXPECT_EQ(times.last().label, QStringLiteral("23:45"));
    // Four choices an hour give 24 * 4 = 96, and 9:30 sits at 9 * 4 + 2 = 38.
    const DatePopover::TimeChoice& nineThirty = times[38];
    EXPECT_EQ(nineThirty.label, QStringLiteral("9:30"));
    EXPECT_EQ(onClock(DatePopover::setTime(bound, nineThirty.hour, nineThirty.minute), "Asia/Tokyo"),
              "2026-04-15 09:30:00");
}

TEST(DatePopoverChoice, AMidnightTheClocksSkipBecomesTheFirstMomentAfterIt) {
    // São Paulo moved its clocks from 00:00 to 01:00 on 4 November 2018.
    ApplicationTimeZone zone(QStringLiteral("America/Sao_Paulo"));
    const QDateTime bound = at("America/Sao_Paulo", 2018, 11, 1, 0, 10);
    const QDateTime skippedDay = at("America/Sao_Paulo", 2018, 11, 4, 12);
    EXPECT_EQ(onClock(DatePopover::selectDay(bound, skippedDay, true), "America/Sao_Paulo"),
              "2018-11-04 01:00:00");
    // 00:30 lies in the skipped hour as well. It becomes 01:00, the first moment after the gap,
    // and not 01:30, which shifting by the length of the gap would give.
    EXPECT_EQ(onClock(DatePopover::setTime(skippedDay, 0, 30), "America/Sao_Paulo"), "2018-11-04 01:00:00");
}

TEST(DatePopoverMonths, ArrowsMoveByWholeMonthsFromTheEndOfAMonthToo) {
    const QDateTime january31 = at("Asia/Tokyo", 2026, 1, 31);
    // February 2026 has no 31st, so the day falls back to the 28th; adding 31 days would land on 3
    // March and miss February.
    EXPECT_EQ(onClock(DatePopover::shiftMonth(january31, 1), "Asia/Tokyo"), "2026-02-28 00:00:00");
    EXPECT_EQ(onClock(DatePopover::shiftMonth(january31, -1), "Asia/Tokyo"), "2025-12-31 00:00:00");
}

TEST(DatePopoverHover, ALateExitOfThePreviousCellKeepsTheNewMark) {
    const QDateTime first = at("Asia/Tokyo", 2026, 4, 1);
    const QDateTime second = at("Asia/Tokyo", 2026, 4, 2);
    std::optional<QDateTime> hover = DatePopover::updateHover(std::nullopt, true, first, false);
    EXPECT_EQ(hover, first);
    hover = DatePopover::updateHover(hover, true, second, false);  // entry of the next cell first
    // This exit names a cell that no longer holds the mark, so it changes nothing. Clearing here
    // would leave no mark after the pointer crosses from one cell to the next.
    hover = DatePopover::updateHover(hover, false, first, false);  // then the old cell's exit
    EXPECT_EQ(hover, second);
    EXPECT_EQ(DatePopover::updateHover(hover, false, second, true), std::nullopt);
}

TEST(DatePopoverMarks, TheFirstMarkThatHoldsDrawsTheCircle) {
    using DatePopover::DayCircle;
    struct Case {
        DatePopover::DayMarks marks;
        DayCircle circle;
    };
    // The braces read selected, in the month, hovered, today. Selected beats hovered and hovered
    // beats today; a day outside the month still gets its ring, and being in the month draws
    // nothing by itself.
    const Case cases[] = {
        {{true, true, true, true}, DayCircle::selectedFill},
        {{false, true, true, true}, DayCircle::hoverFill},
        {{false, false, false, true}, DayCircle::todayRing},
        {{false, true, false, false}, DayCircle::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DatePopover::dayCircle(c.marks), c.circle);
    }
}

TEST(DatePopoverMarks, TodayAndTheSelectedDayFollowTheApplicationZone) {
    // 23:30 UTC on 15 April is already 16 April in Tokyo, still 15 April in Los Angeles (the process zone).
    const QDateTime now = QDateTime(QDate(2026, 4, 15), QTime(23, 30), QTimeZone::utc());
    // 23:31 UTC is 08:31 on 16 April in Tokyo, so the selected day and today are both the 16th.
    const QDateTime bound = now.addSecs(60);
    const QDateTime visible = at("Asia/Tokyo", 2026, 4, 1);
    const DatePopover::DayMarks sixteenth =
        DatePopover::dayMarks(at("Asia/Tokyo", 2026, 4, 16), bound, visible, std::nullopt, now);
    EXPECT_EQ(sixteenth, (DatePopover::DayMarks{true, true, false, true}));
    // The hover instant is 05:00, not the midnight of the cell, so the hover mark has to be
    // matched by day and not by instant.
    const DatePopover::DayMarks fifteenth = DatePopover::dayMarks(
        at("Asia/Tokyo", 2026, 4, 15), bound, visible, at("Asia/Tokyo", 2026, 4, 15, 5), now);
    EXPECT_EQ(fifteenth, (DatePopover::DayMarks{false, true, true, false}));
    const DatePopover::DayMarks may =
        DatePopover::dayMarks(at("Asia/Tokyo", 2026, 5, 1), bound, visible, std::nullopt, now);
    EXPECT_FALSE(may.inMonth);
}

TEST(DatePopoverTexts, FieldAndTitleInEachLanguage) {
    const QDateTime moment = at("Asia/Tokyo", 2026, 4, 15, 14, 5);
    struct Case {
        const char* language;
        const char* timed;
        const char* allDay;
        const char* title;
    };
    const Case cases[] = {
        {"en", "Wed, Apr 15  2:05 PM", "Wed, Apr 15", "April 2026"},
        {"ja", "4月15日(水)  14:05", "4月15日(水)", "2026年4月"},
    };
    for (const Case& c : cases) {
        InterfaceLanguage language{QString::fromLatin1(c.language)};
        // Depending on its locale data, Qt may put a narrow no-break space (U+202F) before PM.
        // Turning it into a plain space lets one expected text serve both.
        EXPECT_EQ(DatePopover::fieldLabel(moment, false).replace(QChar(0x202F), QLatin1Char(' ')),
                  QString::fromUtf8(c.timed))
            << c.language;
        EXPECT_EQ(DatePopover::fieldLabel(moment, true), QString::fromUtf8(c.allDay)) << c.language;
        EXPECT_EQ(DatePopover::monthTitle(moment), QString::fromUtf8(c.title)) << c.language;
    }
}

// Field 300..499 on a 1024 screen; the editor spans 100..699 unless a case says otherwise.
TEST(DatePopoverPlace, FromTheLeadingEdgeWithinTheEditorThenTheScreen) {
    const QRect screen(0, 0, 1024, 768);
    const QRect editor(100, 50, 600, 600);
    struct Case {
        const char* name;
        QRect field;
        int width;
        QRect editor;
        bool rightToLeft;
        int left;
    };
    // Left to right the left edges meet at 300; right to left the right edges meet, 500 - 320 =
    // 180. A field at 500 would end the popover at 820, past the editor's 700, so it moves back to
    // 700 - 320 = 380. The end field gives 300 - 320 = -20, raised to the editor's 100. In the
    // last row the editor would allow -50, but the screen begins at 0.
    const Case cases[] = {
        {"left to right, room", QRect(300, 100, 200, 30), 320, editor, false, 300},
        {"right to left, room", QRect(300, 100, 200, 30), 320, editor, true, 180},
        {"left to right, past the editor's right", QRect(500, 100, 190, 30), 320, editor, false, 380},
        {"right to left, past the editor's left (the end field)", QRect(110, 100, 190, 30), 320, editor, true,
         100},
        {"wider than the editor, left to right", QRect(300, 100, 200, 30), 700, editor, false, 100},
        {"wider than the editor, right to left", QRect(300, 100, 200, 30), 700, editor, true, 0},
        {"the screen wins over the editor", QRect(-50, 100, 200, 30), 320, QRect(-100, 50, 600, 600), false,
         0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DatePopover::popoverLeft(c.field, c.width, c.editor, screen, c.rightToLeft), c.left)
            << c.name;
    }
    // The empty rectangle stands for no screen; it must not be taken for one of zero width that
    // squeezes the popover to 0.
    EXPECT_EQ(DatePopover::popoverLeft(QRect(300, 100, 200, 30), 320, editor, QRect(), true), 180)
        << "without a screen, the editor alone";
}

}  // namespace

}  // namespace date_popover_test
