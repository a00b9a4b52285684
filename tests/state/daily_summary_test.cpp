// The daily summary: when it is placed, with which title, and what its body says about the day.
#include "notification_fixture.h"

#include "foundation/date_formatting.h"
#include "support/event_builder.h"

namespace daily_summary_test {

namespace {

// Checks when the daily summary is placed, under which title, and how its text is put together.
// The tests set the fake clock, give the state events, tasks and weather, and run
// scheduleDailySummary; the result is then looked up in the fake notifier under the id
// “dailySummary”. The text is also asked for directly with summaryBody, which takes the start of a
// day. summaryEvent builds the events: the id doubles as the title, an all-day event lasts 24
// hours and another one 30 minutes, and the account “subscription” makes it an event of a feed.
CalendarEvent summaryEvent(const QString& id, const QDateTime& start, bool allDay = false,
                           std::optional<QString> location = std::nullopt,
                           const QString& account = QStringLiteral("me@example.com")) {
    CalendarEvent event;
    event.id = id;
    event.calendarId = account == QLatin1String("subscription") ? QStringLiteral("sub::holidays") : account;
    event.accountEmail = account;
    event.summary = id;
    event.location = std::move(location);
    event.start = start;
    event.end = start.addSecs(allDay ? 86400 : 1800);
    event.isAllDay = allDay;
    return event;
}

class DailySummaryTest : public NotificationFixture {};

TEST_F(DailySummaryTest, PlacedForTodayWhileItsTimeLiesAheadElseForTomorrow) {
    auto state = makeNotifyingState();
    m_clock.set(tokyoTime(5, 7));
    state->dailySummaryEnabled = true;  // the hook places it at once
    drainEvents();
    ASSERT_TRUE(m_notifier.find("dailySummary").has_value());
    EXPECT_EQ(m_notifier.find("dailySummary")->fireTime, tokyoTime(5, 8));

    struct Case {
        QDateTime now;
        QDateTime fireTime;
        QString title;
    };
    // The edge is the summary time itself: at 7:59:59 today's is still placed, at 8:00:00 exactly
    // it counts as past and the one for the 6th is placed.
    const Case cases[] = {
        {tokyoTime(5, 7, 59, 59), tokyoTime(5, 8), QStringLiteral("Today’s summary")},
        {tokyoTime(5, 8), tokyoTime(6, 8), QStringLiteral("Tomorrow’s summary")},
        {tokyoTime(5, 23, 59), tokyoTime(6, 8), QStringLiteral("Tomorrow’s summary")},
    };
    for (const Case& c : cases) {
        m_clock.set(c.now);
        awaitTask(state->scheduleDailySummary());
        ASSERT_EQ(m_notifier.pending().size(), 1) << "the one before is replaced";
        EXPECT_EQ(m_notifier.pending().first().fireTime, c.fireTime)
            << c.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(m_notifier.pending().first().title, c.title);
        EXPECT_EQ(m_notifier.pending().first().subtitle, std::nullopt);
    }

    // Off: the pending summary goes, and nothing else.
    m_notifier.add({QStringLiteral("leave#x"), "Time to leave", std::nullopt, "body", tokyoTime(6, 9)});
    // Together with the entry before it, this is a pending notification under another kind of id.
    // Both have to survive, which shows that switching off removes by id and does not clear
    // everything.
    m_notifier.add(
        {QStringLiteral("me@example.com::primary::a#10"), "a", std::nullopt, "body", tokyoTime(6, 9)});
    // Emptied so that the list checked below holds just what switching off removed.
    m_notifier.removals.clear();
    state->dailySummaryEnabled = false;
    drainEvents();
    EXPECT_EQ(m_notifier.identifiers(), (QStringList{"leave#x", "me@example.com::primary::a#10"}));
    EXPECT_EQ(m_notifier.removals, QList<QStringList>{{"dailySummary"}});
}

TEST_F(DailySummaryTest, ASkippedTimeFiresAtTheEndOfTheGapInTheApplicationZone) {
    const ApplicationTimeZone newYork(QStringLiteral("America/New_York"));
    // Turns New York wall time into UTC. The 10th at 1:00 is still EST and gives 6:00 UTC; at 3:10
    // it is EDT and gives 7:10 UTC.
    const auto ny = [](int day, int hour, int minute) {
        return QDateTime(QDate(2024, 3, day), QTime(hour, minute), QTimeZone("America/New_York")).toUTC();
    };
    m_clock.set(ny(10, 1, 0));  // the night the clocks go from 2:00 to 3:00
    auto state = makeNotifyingState();
    quietly(state->dailySummaryHour, 2);
    quietly(state->dailySummaryMinute, 30);
    quietly(state->dailySummaryEnabled, true);

    awaitTask(state->scheduleDailySummary());
    // 2:30 does not exist on this day. The gap begins at 2:00 EST, which is 7:00 UTC and the same
    // instant as 3:00 EDT; carrying the 30 minutes over would give 7:30 UTC.
    EXPECT_EQ(m_notifier.find("dailySummary")->fireTime, QDateTime(QDate(2024, 3, 10), QTime(7, 0), Qt::UTC))
        << "03:00 EDT, the first instant after the gap, not 03:30";
    EXPECT_EQ(m_notifier.find("dailySummary")->title, QStringLiteral("Today’s summary"));

    // Ten minutes after the moved time of 3:00, so today's summary is over and the next day's is
    // due.
    m_clock.set(ny(10, 3, 10));
    awaitTask(state->scheduleDailySummary());
    EXPECT_EQ(m_notifier.find("dailySummary")->fireTime, ny(11, 2, 30)) << "tomorrow keeps its own 2:30";
}

TEST_F(DailySummaryTest, TheBodyCountsTheDaysOwnEventsAndTheTasksDueOrOverdue) {
    // At 10:00 the 9:00 events have already begun, yet they are counted and Standup is still named
    // as first: the text describes the whole day, not what is left of it.
    m_clock.set(tokyoTime(5, 10));
    auto state = makeNotifyingState();
    // The “3 events” expected below are Holiday, Standup and Lunch. Feed belongs to a subscription
    // and is neither counted nor named, though it starts earliest of the timed ones.
    publish(*state, {
                        summaryEvent("Holiday", tokyoTime(5, 0), true),
                        summaryEvent("Feed", tokyoTime(5, 8), false, QStringLiteral("Hall"), "subscription"),
                        summaryEvent("Standup", tokyoTime(5, 9), false, QStringLiteral("Room A")),
                        summaryEvent("Lunch", tokyoTime(5, 9), false, QStringLiteral("Cafe")),
                        summaryEvent("Planning", tokyoTime(6, 11)),
                    });
    // "early" is due earlier today (overdue), "chores" today without a time (due today, not overdue),
    // "old" yesterday; "next" is due tomorrow.
    state->reminders =
        QList<ReminderItem>{dueTask("old", tokyoTime(4, 18)), dueTask("early", tokyoTime(5, 7)),
                            dueTask("chores", AppCalendar::current().startOfDay(tokyoTime(5, 0)), false),
                            dueTask("next", tokyoTime(6, 9))};
    state->remindersAuthorized = true;
    WeatherInfo weather;
    // Keyed as the forecast keys its days: at their start, in the forecast's zone.
    const QDateTime dayKey = tokyoTime(5, 0).toTimeZone(QTimeZone("Asia/Tokyo"));
    weather.daily.insert(dayKey, DailyWeather{dayKey, 1, 24.5, -2.5, 50, 3});
    state->weather = weather;

    const QDateTime today = AppCalendar::current().startOfDay(tokyoTime(5, 0));
    const QDateTime tomorrow = AppCalendar::current().startOfDay(tokyoTime(6, 0));
    EXPECT_EQ(state->summaryTaskCount(today), 3) << "old, early and chores, each once";
    EXPECT_EQ(state->summaryTaskCount(tomorrow), 1) << "no overdue tasks in tomorrow's summary";
    ASSERT_TRUE(state->summaryTimedEvents(today).has_value());
    EXPECT_EQ(state->summaryTimedEvents(today)->summary, QStringLiteral("Standup"))
        << "the feed's earlier event and the all-day one are not first; of equal starts, the first";
    // The pattern follows the clock style of the locale, so the expected time is built with the
    // same formatter instead of being written out.
    const QString nine = makeDateFormatter(QStringLiteral("jmm")).format(tokyoTime(5, 9));
    // 24.5 and -2.5 appear as 25 and -3, so halves are rounded away from zero.
    EXPECT_EQ(state->summaryBody(today),
              "3 events・3 tasks · first " + nine + " Standup（Room A） · weather 25°/-3°");
    // One of each gives the singular. Planning has no location and the 6th has no forecast, so the
    // brackets and the weather part are left out.
    EXPECT_EQ(state->summaryBody(tomorrow),
              "1 event・1 task · first " + makeDateFormatter(QStringLiteral("jmm")).format(tokyoTime(6, 11)) +
                  " Planning");
    EXPECT_EQ(state->summaryBody(AppCalendar::current().startOfDay(tokyoTime(7, 0))),
              QStringLiteral("No events"));

    // The summary for tomorrow is tomorrow's.
    quietly(state->dailySummaryEnabled, true);
    // The clock stands at 10:00, past the summary time, so the summary placed is the one for the
    // 6th.
    awaitTask(state->scheduleDailySummary());
    EXPECT_EQ(m_notifier.find("dailySummary")->body, state->summaryBody(tomorrow));

    {
        // Lives for this block alone; the checks after it expect English again.
        const InterfaceLanguage japanese(QStringLiteral("ja"));
        EXPECT_EQ(state->summaryBody(today),
                  QStringLiteral("予定3件・タスク3件／最初 9:00 Standup（Room A）／天気 25°/-3°"));
        EXPECT_EQ(state->summaryBody(AppCalendar::current().startOfDay(tokyoTime(7, 0))),
                  QStringLiteral("予定なし"));
    }

    // Tasks not shown, or not allowed: none counted.
    quietly(state->showReminders, false);
    // The part about tasks disappears entirely and does not become “0 tasks”.
    EXPECT_EQ(state->summaryBody(today), "3 events · first " + nine + " Standup（Room A） · weather 25°/-3°");
    quietly(state->showReminders, true);
    // Showing is switched back on first, so the count of 0 comes from the missing permission
    // alone.
    state->remindersAuthorized = false;
    EXPECT_EQ(state->summaryTaskCount(today), 0);
}

}  // namespace

}  // namespace daily_summary_test
