// The tray window's rules: which events it lists, its list height, row times, greeting, day line, quote
// changes and month steps, with the application time zone (Tokyo) apart from the process zone.
#include "logic/menu_bar_sections.h"
#include "logic/month_grid.h"
#include "support/locale_scopes.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace menu_bar_sections_test {

namespace {

QDateTime tokyo(int year, int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Asia/Tokyo")).toUTC();
}

CalendarEvent event(const QString& id, const QDateTime& start, const QDateTime& end, bool allDay = false) {
    CalendarEvent made;
    made.id = id;
    made.summary = id;
    made.start = start;
    made.end = end;
    made.isAllDay = allDay;
    return made;
}

QStringList ids(const QList<CalendarEvent>& events) {
    QStringList list;
    for (const CalendarEvent& e : events) {
        list.append(e.id);
    }
    return list;
}

class MenuBarSectionsTest : public ::testing::Test {
protected:
    ApplicationTimeZone m_zone{QStringLiteral("Asia/Tokyo")};
    InterfaceLanguage m_language{QStringLiteral("en")};
    QDateTime m_now = tokyo(2024, 3, 4, 10);  // a Monday
};

TEST_F(MenuBarSectionsTest, UpcomingEventsAreThoseNotEndedByStartInTheirOrder) {
    const QList<CalendarEvent> events = {
        event(QStringLiteral("ended now"), m_now.addSecs(-3600), m_now),
        event(QStringLiteral("later B"), m_now.addSecs(7200), m_now.addSecs(9000)),
        event(QStringLiteral("running"), m_now.addSecs(-3600), m_now.addSecs(60)),
        event(QStringLiteral("later A"), m_now.addSecs(7200), m_now.addSecs(8000)),
        event(QStringLiteral("all day"), tokyo(2024, 3, 4), tokyo(2024, 3, 5), true),
        event(QStringLiteral("soon"), m_now.addSecs(600), m_now.addSecs(1200)),
    };
    EXPECT_EQ(ids(upcomingEvents(events, m_now)),
              (QStringList{"all day", "running", "soon", "later B", "later A"}))
        << "same start: the order of the list stays";

    QList<CalendarEvent> twenty;
    for (int i = 19; i >= 0; --i) {
        twenty.append(event(QString::number(i), m_now.addSecs(3600 * i), m_now.addSecs(3600 * i + 60)));
    }
    const QList<CalendarEvent> upcoming = upcomingEvents(twenty, m_now);
    EXPECT_EQ(ids(upcoming.first(kMenuBarEventRows)), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7"}));
}

TEST_F(MenuBarSectionsTest, ListHeightHoldsItsRowsWholeUpTo320) {
    struct Case {
        int rowHeight;
        int expected[8];
    };
    const Case cases[] = {
        {44, {56, 102, 148, 194, 240, 286, 320, 320}},
        {51, {63, 116, 169, 222, 275, 320, 320, 320}},
    };
    for (const Case& c : cases) {
        for (int rows = 1; rows <= 8; ++rows) {
            EXPECT_EQ(menuBarEventListHeight(rows, c.rowHeight), c.expected[rows - 1])
                << rows << " rows of " << c.rowHeight;
        }
    }
}

TEST_F(MenuBarSectionsTest, RowTimeTextsInBothLanguages) {
    struct Case {
        const char* language;
        CalendarEvent event;
        QString text;
    };
    const CalendarEvent allDayLater = event(QStringLiteral("a"), tokyo(2024, 3, 9), tokyo(2024, 3, 10), true);
    const CalendarEvent today = event(QStringLiteral("t"), tokyo(2024, 3, 4, 15, 30), tokyo(2024, 3, 4, 16));
    // 00:30 in Tokyo is still the 4th in the process zone: "today" is the application's.
    const CalendarEvent tomorrow = event(QStringLiteral("m"), tokyo(2024, 3, 5, 0, 30), tokyo(2024, 3, 5, 1));
    const Case cases[] = {
        {"en", allDayLater, QStringLiteral("All day")},
        {"ja", allDayLater, QStringLiteral("終日")},
        {"en", today, QStringLiteral("3:30\u202FPM")},
        {"ja", today, QStringLiteral("15:30")},
        {"en", tomorrow, QStringLiteral("Tue, Mar 5 12:30\u202FAM")},
        {"ja", tomorrow, QStringLiteral("3月5日(火) 0:30")},
    };
    for (const Case& c : cases) {
        InterfaceLanguage language(QString::fromLatin1(c.language));
        EXPECT_EQ(menuBarEventTimeText(c.event, m_now), c.text)
            << c.language << " " << c.event.id.toStdString();
    }
}

TEST_F(MenuBarSectionsTest, GreetingFollowsTheHourOfTheApplicationZone) {
    struct Case {
        int hour;
        int minute;
        const char* greeting;
    };
    const Case cases[] = {{4, 59, "Good evening"},   {5, 0, "Good morning"},     {10, 59, "Good morning"},
                          {11, 0, "Good afternoon"}, {16, 59, "Good afternoon"}, {17, 0, "Good evening"}};
    for (const Case& c : cases) {
        EXPECT_EQ(menuBarGreeting(tokyo(2024, 3, 4, c.hour, c.minute)), QString::fromLatin1(c.greeting))
            << c.hour << ":" << c.minute;
    }
    InterfaceLanguage japanese(QStringLiteral("ja"));
    EXPECT_EQ(menuBarGreeting(tokyo(2024, 3, 4, 12)), QStringLiteral("こんにちは"));
}

TEST_F(MenuBarSectionsTest, DayLineCountsAndNamesTheFirstTimedEvent) {
    CalendarEvent standup = event(QStringLiteral("Standup"), tokyo(2024, 3, 4, 9), tokyo(2024, 3, 4, 10));
    standup.location = QStringLiteral("Room A");
    CalendarEvent review = event(QStringLiteral("Review"), tokyo(2024, 3, 4, 14, 30), tokyo(2024, 3, 4, 15));
    CalendarEvent emptyPlace = review;
    emptyPlace.location = QString();
    struct Case {
        const char* name;
        qsizetype events;
        qsizetype tasks;
        std::optional<CalendarEvent> first;
        QString line;
    };
    const Case cases[] = {
        {"three events", 3, 0, standup,
         QStringLiteral("3 events today. First up: 9:00\u202FAM Standup（Room A）")},
        {"one event, two tasks", 1, 2, review,
         QStringLiteral("1 event today・2 tasks. First up: 2:30\u202FPM Review")},
        {"nothing", 0, 0, std::nullopt, QStringLiteral("No events today")},
        {"one task only", 0, 1, std::nullopt, QStringLiteral("No events today・1 task")},
        {"an empty place", 1, 0, emptyPlace, QStringLiteral("1 event today. First up: 2:30\u202FPM Review")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menuBarDayLine(c.events, c.tasks, c.first), c.line) << c.name;
    }
    InterfaceLanguage japanese(QStringLiteral("ja"));
    EXPECT_EQ(menuBarDayLine(3, 1, standup),
              QStringLiteral("今日は予定3件・タスク1件。最初は 9:00 Standup（Room A）"));
}

TEST_F(MenuBarSectionsTest, StockChangeFollowsTheSignOfTheDifference) {
    struct Case {
        double price;
        std::optional<double> close;
        std::optional<StockChange> change;
    };
    const Case cases[] = {
        {101.5, 100, StockChange{QStringLiteral("+1.50%"), true}},
        {99, 100, StockChange{QStringLiteral("-1.00%"), false}},
        {100, 100, StockChange{QStringLiteral("+0.00%"), true}},
        {99.999, 100, StockChange{QStringLiteral("-0.00%"), false}},
        {100, std::nullopt, std::nullopt},
        {100, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        StockQuote quote;
        quote.price = c.price;
        quote.previousClose = c.close;
        EXPECT_EQ(stockChange(quote), c.change) << c.price << " against " << c.close.value_or(-1);
    }
}

TEST_F(MenuBarSectionsTest, GridsAndMonthSteps) {
    struct Case {
        const char* name;
        QDateTime anchor;
        bool monday;
        int before;
        int after;
    };
    const Case cases[] = {
        // 1 February 2027 is a Monday.
        {"February of a common year, from its Monday 1st", tokyo(2027, 2, 10), true, 0, 14},
        // 1 March 2026 is a Sunday.
        {"a 31-day month from a Sunday, Monday first", tokyo(2026, 3, 31, 23), true, 6, 5},
    };
    for (const Case& c : cases) {
        const QList<QDateTime> days = monthGridDays(c.anchor, c.monday);
        ASSERT_EQ(days.size(), kMonthGridDays) << c.name;
        const int month = c.anchor.toTimeZone(QTimeZone("Asia/Tokyo")).date().month();
        int before = 0;
        int after = 0;
        for (const QDateTime& day : days) {
            const QDate date = day.toTimeZone(QTimeZone("Asia/Tokyo")).date();
            before += date.month() != month && day < c.anchor ? 1 : 0;
            after += date.month() != month && day > c.anchor ? 1 : 0;
        }
        EXPECT_EQ(before, c.before) << c.name;
        EXPECT_EQ(after, c.after) << c.name;
    }

    const QDateTime february = shiftedMonthAnchor(tokyo(2026, 1, 31, 9), 1);
    EXPECT_EQ(february, tokyo(2026, 2, 28, 9));
    EXPECT_EQ(shiftedMonthAnchor(february, 1), tokyo(2026, 3, 28, 9));
    EXPECT_EQ(shiftedMonthAnchor(tokyo(2024, 3, 31, 9), -1), tokyo(2024, 2, 29, 9));
}

}  // namespace

}  // namespace menu_bar_sections_test
