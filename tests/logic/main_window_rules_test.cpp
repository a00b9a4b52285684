// The main window's pure rules: the web calendar's address, the shortcuts' enabling and the chart card.
#include "logic/google_calendar_web_address.h"
#include "logic/stock_chart_card.h"
#include "logic/window_shortcut_rules.h"

#include <gtest/gtest.h>

namespace main_window_rules_test {

namespace {

const QTimeZone kTokyo("Asia/Tokyo");

// Tokyo is nine hours ahead all year, so from 15:00 UTC on the date there is already the next one:
// 20:00 on 5 March is 05:00 on the 6th, while 02:00 on 31 December is 11:00 the same day.
QDateTime utc(int year, int month, int day, int hour) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::utc());
}

TEST(GoogleCalendarWebAddress, EachModeWithTheDayOfTheApplicationZone) {
    const QUrl base(QStringLiteral("https://calendar.google.com"));
    struct Case {
        const char* name;
        QDateTime anchor;
        CalendarViewMode mode;
        std::optional<QString> account;
        const char* expected;
    };
    const Case cases[] = {
        // 20:00 UTC on the 5th is the 6th in Tokyo while the system zone (Los Angeles) still says the 5th.
        {"month, next day in Tokyo", utc(2026, 3, 5, 20), CalendarViewMode::month, std::nullopt,
         "https://calendar.google.com/calendar/r/month/2026/3/6"},
        {"week, no leading zeros", utc(2026, 3, 5, 1), CalendarViewMode::week,
         QStringLiteral("a@example.com"),
         "https://calendar.google.com/calendar/r/week/2026/3/5?authuser=a@example.com"},
        {"day", utc(2026, 12, 31, 2), CalendarViewMode::day, std::nullopt,
         "https://calendar.google.com/calendar/r/day/2026/12/31"},
        {"year", utc(2026, 1, 1, 0), CalendarViewMode::year, std::nullopt,
         "https://calendar.google.com/calendar/r/year/2026/1/1"},
        {"agenda, plus sign kept as %2B", utc(2026, 7, 9, 0), CalendarViewMode::agenda,
         QStringLiteral("me+work@example.com"),
         "https://calendar.google.com/calendar/r/agenda/2026/7/9?authuser=me%2Bwork@example.com"},
    };
    for (const Case& c : cases) {
        const QUrl address = googleCalendarWebAddress(base, c.anchor, c.mode, c.account, kTokyo);
        // The encoded form is compared because the plus sign must reach the address as %2B: in a
        // query a bare + is commonly read as a space.
        EXPECT_EQ(address.toString(QUrl::FullyEncoded), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(GoogleCalendarWebAddress, AnOverriddenRootKeepsItsPathPrefix) {
    // The root ends in a slash and already has a path; the result must keep /web and the port and
    // join with a single slash.
    const QUrl address =
        googleCalendarWebAddress(QUrl(QStringLiteral("http://127.0.0.1:8080/web/")), utc(2026, 3, 5, 1),
                                 CalendarViewMode::day, std::nullopt, kTokyo);
    EXPECT_EQ(address.toString(), QStringLiteral("http://127.0.0.1:8080/web/calendar/r/day/2026/3/5"));
}

TEST(GoogleCalendarWebAccount, ViewedAccountElseFirstSignedInElseNone) {
    const QStringList two{QStringLiteral("first@example.com"), QStringLiteral("second@example.com")};
    EXPECT_EQ(googleCalendarWebAccount(QStringLiteral("second@example.com"), two), "second@example.com");
    EXPECT_EQ(googleCalendarWebAccount(std::nullopt, two), "first@example.com");
    // An empty account counts as none viewed, so the first signed-in one is taken.
    EXPECT_EQ(googleCalendarWebAccount(QString(), two), "first@example.com");
    // With nobody signed in there is no account; an address built without one carries no authuser,
    // as in the month case above.
    EXPECT_EQ(googleCalendarWebAccount(std::nullopt, {}), std::nullopt);
}

TEST(WindowShortcutStates, FrontSheetsStopEverythingButTheTextSizeAndArrowsActInMonthAndWeekOnly) {
    struct Case {
        const char* name;
        WindowShortcutInputs in;
        WindowShortcutStates expected;
    };
    // The last three inputs are true throughout, so a false in an expected result comes from the
    // view mode or from a sheet in front.
    const auto with = [](CalendarViewMode mode, bool editor, bool palette) {
        return WindowShortcutInputs{editor, palette, mode, true, true, true};
    };
    // The last two rows are written out because they switch some of those inputs off. They show
    // that the arrows depend on the mode and not on undo or history: in month view they stay
    // enabled with everything else off, and in day view they are off while undo and forward work.
    const Case cases[] = {
        {"month", with(CalendarViewMode::month, false, false), {true, true, true, true}},
        {"week", with(CalendarViewMode::week, false, false), {true, true, true, true}},
        {"day", with(CalendarViewMode::day, false, false), {false, true, true, true}},
        {"year", with(CalendarViewMode::year, false, false), {false, true, true, true}},
        {"agenda", with(CalendarViewMode::agenda, false, false), {false, true, true, true}},
        {"editor in front", with(CalendarViewMode::month, true, false), {false, false, false, false}},
        {"palette in front", with(CalendarViewMode::week, false, true), {false, false, false, false}},
        {"no undo, first entry of one",
         {false, false, CalendarViewMode::month, false, false, false},
         {true, false, false, false}},
        {"only forward",
         {false, false, CalendarViewMode::day, true, false, true},
         {false, true, false, true}},
    };
    for (const Case& c : cases) {
        const WindowShortcutStates got = windowShortcutStates(c.in);
        EXPECT_EQ(got.arrows, c.expected.arrows) << c.name;
        EXPECT_EQ(got.undo, c.expected.undo) << c.name;
        EXPECT_EQ(got.back, c.expected.back) << c.name;
        EXPECT_EQ(got.forward, c.expected.forward) << c.name;
    }
}

TEST(StockChartCardSize, SixtySmallerUpToTheLargestCard) {
    // Sixty comes off each side, capped at 1000 by 760: 1200 x 900 leaves 1140 x 840 and is
    // capped, while 800 x 600 gives 740 x 540.
    EXPECT_EQ(stockChartCardSize({1200, 900}), QSizeF(1000, 760));
    EXPECT_EQ(stockChartCardSize({800, 600}), QSizeF(740, 540));
    EXPECT_EQ(stockChartCardSize({1060, 820}), QSizeF(1000, 760));
    // 40 - 60 and 30 - 60 would be negative, so both sides stop at 0.
    EXPECT_EQ(stockChartCardSize({40, 30}), QSizeF(0, 0));
}

}  // namespace

}  // namespace main_window_rules_test
