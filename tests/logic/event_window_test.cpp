// The loaded window and its key, for grids that start on Monday and on Sunday.
#include "logic/event_window.h"
#include "foundation/app_time_zone.h"
#include "support/settable_clock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace event_window_test {

namespace {

// Takes a wall clock time in Tokyo and gives the moment in UTC: midnight on 13 March is 15:00 UTC
// on the 12th.
QDateTime tokyo(int year, int month, int day, int hour = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone("Asia/Tokyo")).toUTC();
}

CalendarInfo calendar(const QString& account, const QString& id) {
    CalendarInfo info;
    info.accountEmail = account;
    info.id = id;
    return info;
}

// The grid's days are days in the application's zone. The constructor sets it before each test and
// the destructor resets it, so that later tests in the same process do not inherit Tokyo.
class EventWindowTest : public ::testing::Test {
protected:
    EventWindowTest() { setAppTimeZone(QStringLiteral("Asia/Tokyo")); }
    ~EventWindowTest() override { resetAppTimeZoneForTesting(); }
    // Wednesday 13 March 2024, noon in Tokyo.
    const QDateTime m_now = tokyo(2024, 3, 13, 12);
};

// The window starts at the grid's first day or today, whichever is earlier, and ends 400 days
// after today or 42 days after the grid's start, whichever is later.
TEST_F(EventWindowTest, WindowFromTheDisplayedGridStart) {
    struct Case {
        const char* name;
        QDateTime anchor;
        bool mondayFirst;
        QDateTime start;
        QDateTime end;
    };
    // Counted from the midnight that begins today, not from noon, the current time in m_now. It
    // falls on 17 April 2025.
    const QDateTime horizon = tokyo(2024, 3, 13).addDays(400);
    // In the last case the grid of May 2026 opens on 27 April 2026, so its six weeks run past the
    // horizon and set the end, while the start stays at today.
    const Case cases[] = {
        // March 2024 begins on a Friday.
        {"this month, Monday grid", tokyo(2024, 3, 20), true, tokyo(2024, 2, 26), horizon},
        {"this month, Sunday grid", tokyo(2024, 3, 20), false, tokyo(2024, 2, 25), horizon},
        // April 2024 begins on a Monday; a Sunday grid opens the day before.
        {"next month starts after today", tokyo(2024, 4, 3), true, tokyo(2024, 3, 13), horizon},

        // October 2023 begins on a Sunday.
        {"past month, first is a Sunday, Sunday grid", tokyo(2023, 10, 5), false, tokyo(2023, 10, 1),
         horizon},
        {"past month, first is a Sunday, Monday grid", tokyo(2023, 10, 5), true, tokyo(2023, 9, 25), horizon},
        {"two years ahead", tokyo(2026, 5, 10), true, tokyo(2024, 3, 13), tokyo(2026, 4, 27).addDays(42)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EventWindow window = visibleEventWindow(c.anchor, c.mondayFirst, m_now);
        EXPECT_EQ(window.start, c.start);
        EXPECT_EQ(window.end, c.end);
    }
    // The Sunday that opens a Sunday grid is inside the window.
    EXPECT_EQ(displayedGridStart(tokyo(2024, 3, 31), false), tokyo(2024, 2, 25));
    // When the month begins on the grid's first weekday, the grid opens on the 1st itself and not
    // a week earlier.
    EXPECT_EQ(displayedGridStart(tokyo(2024, 4, 30), true), tokyo(2024, 4, 1)) << "the 1st is a Monday";
    EXPECT_EQ(displayedGridStart(tokyo(2024, 4, 30), false), tokyo(2024, 3, 31));
}

// The last check separates code points from UTF-16 units: U+1F4C5 begins with the unit D83D, which
// is below FF21, so comparing units would reverse the two calendars.
TEST_F(EventWindowTest, KeyChangesWithMonthFirstWeekdayAndCalendarsOnly) {
    const QList<CalendarInfo> two = {calendar("b@x.com", "b@x.com"), calendar("a@x.com", "team")};
    const QList<CalendarInfo> swapped = {two[1], two[0]};
    const QString key = visibleEventWindowKey(tokyo(2024, 3, 3), true, two);
    EXPECT_EQ(key, QString::number(tokyo(2024, 2, 26).toSecsSinceEpoch()) +
                       QStringLiteral("|a@x.com::team,b@x.com::b@x.com"));
    // Another day and hour of March give the same grid start, 26 February, and so the same key.
    EXPECT_EQ(visibleEventWindowKey(tokyo(2024, 3, 25, 17), true, swapped), key) << "same month, any order";
    EXPECT_NE(visibleEventWindowKey(tokyo(2024, 4, 3), true, two), key);
    EXPECT_NE(visibleEventWindowKey(tokyo(2024, 3, 3), false, two), key) << "another first weekday";
    EXPECT_NE(visibleEventWindowKey(tokyo(2024, 3, 3), true, {two[0]}), key);
    // Without calendars the separator remains and nothing follows it.
    EXPECT_TRUE(visibleEventWindowKey(tokyo(2024, 3, 3), true, {}).endsWith(QLatin1Char('|')));
    // Code-point order: a character beyond U+FFFF sorts after U+FF21.
    EXPECT_EQ(sortedCalendarKeys({calendar(QString::fromUtf8("\xF0\x9F\x93\x85"), "x"),
                                  calendar(QString::fromUtf8("\xEF\xBC\xA1"), "x")}),
              QString::fromUtf8("\xEF\xBC\xA1::x,\xF0\x9F\x93\x85::x"));
}

}  // namespace

}  // namespace event_window_test
