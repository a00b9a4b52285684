// The event alerts, daily summary and "Time to leave" requests that the notification manager hands to
// the notifier: which, when, with what texts, and which pending ones each operation leaves alone.
#include "services/platform_notification_manager.h"

#include "foundation/date_formatting.h"
#include "support/locale_scopes.h"
#include "support/recording_notifier.h"
#include "support/settable_clock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace notification_manager_test {

namespace {

// A moment in March 2024 by the clock in Tokyo, given in UTC. Tokyo is nine hours ahead all year,
// so tokyo(5, 9) is midnight UTC on the 5th.
QDateTime tokyo(int day, int hour, int minute = 0, int second = 0) {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second), QTimeZone("Asia/Tokyo")).toUTC();
}

// Missing reminders and an empty list are different inputs: with nullopt the default lead applies
// to a timed event, while an empty list means no alert at all. The end is one hour after the
// start, or 86400 seconds for an all-day event.
CalendarEvent event(const QString& id, const QDateTime& start,
                    std::optional<QList<qint64>> reminders = std::nullopt,
                    std::optional<QString> location = std::nullopt, bool allDay = false) {
    CalendarEvent e;
    e.id = id;
    e.calendarId = QStringLiteral("cal");
    e.accountEmail = QStringLiteral("me@example.com");
    e.summary = QStringLiteral("Title ") + id;
    e.location = std::move(location);
    e.start = start;
    e.end = start.addSecs(allDay ? 86400 : 3600);
    e.isAllDay = allDay;
    e.reminderMinutes = std::move(reminders);
    return e;
}

// The identifier the manager must build: account, calendar and event joined by double colons, then
// # and the lead in minutes. Event a with lead 10 ends in cal::a#10. The account and calendar here
// must match the ones set in event().
QString key(const QString& id, qint64 lead) {
    return QStringLiteral("me@example.com::cal::") + id + QLatin1Char('#') + QString::number(lead);
}

// Formats the expected time with the application's own formatter, so the cases need not spell out
// a clock style. It depends on the language and zone in force, so it must be called while the
// fixture's scopes are alive.
QString timeOf(const QDateTime& moment) {
    return makeDateFormatter(QStringLiteral("jmm")).format(moment);
}

class NotificationManagerTest : public ::testing::Test {
protected:
    // The process runs in Los Angeles; the application shows Tokyo.
    ApplicationTimeZone m_zone{QStringLiteral("Asia/Tokyo")};
    InterfaceLanguage m_english{QStringLiteral("en")};
    // The present for each test is 09:00 in Tokyo on 5 March; what is past, due or too far ahead
    // is reckoned from here.
    SettableClock m_clock{tokyo(5, 9)};
    RecordingNotifier m_notifier;
    // The manager is given the notifier's address, so the notifier is declared first and outlives
    // it.
    PlatformNotificationManager m_manager{&m_notifier};
};

TEST_F(NotificationManagerTest, AlertsPerLeadWithTheirTextsAtTheMinuteInTheApplicationZone) {
    struct Case {
        const char* what;
        QList<CalendarEvent> events;
        int lead;
        QList<NotificationRequest> expected;
    };
    const QDateTime two = tokyo(5, 14);
    const QDateTime tomorrow = tokyo(6, 0);
    // Cases at the edges of the time window: "past" starts exactly now and counts as started.
    // "soon" starts at 09:05, so its alert would have been due at 08:55. "week" starts exactly
    // seven days ahead and is out, while "last" starts one minute earlier and is in. The all-day
    // event's 60 minutes are taken from midnight, which gives 23:00 the evening before, though the
    // text names the 6th. Of two reminders, the one that fires first is expected first, whatever
    // their order in the event.
    const Case cases[] = {
        {"the default lead, the place as subtitle; 14:00 in Tokyo less 10 minutes is 04:50 UTC",
         {event("a", two, std::nullopt, QStringLiteral("Room 1"))},
         10,
         {{key("a", 10), "Title a", QStringLiteral("Room 1"), "10 min before · starts " + timeOf(two),
           QDateTime(QDate(2024, 3, 5), QTime(4, 50), Qt::UTC)}}},
        {"own reminders replace the default lead, one request each",
         {event("a", two, QList<qint64>{10, 60})},
         15,
         {{key("a", 60), "Title a", std::nullopt, "1 hr before · starts " + timeOf(two), tokyo(5, 13)},
          {key("a", 10), "Title a", std::nullopt, "10 min before · starts " + timeOf(two),
           tokyo(5, 13, 50)}}},
        {"lead 0 at the start, seconds cut to the minute",
         {event("a", tokyo(5, 14, 0, 30))},
         0,
         {{key("a", 0), "Title a", std::nullopt, "Starting soon (" + timeOf(two) + ")", two}}},
        {"off: only events with reminders of their own",
         {event("a", two), event("b", two, QList<qint64>{5})},
         -1,
         {{key("b", 5), "Title b", std::nullopt, "5 min before · starts " + timeOf(two), tokyo(5, 13, 55)}}},
        {"an empty list of own reminders: none at all", {event("a", two, QList<qint64>{})}, 10, {}},
        {"all-day events only with reminders of their own, on the day",
         {event("a", tomorrow, std::nullopt, std::nullopt, true),
          event("b", tomorrow, QList<qint64>{60}, std::nullopt, true)},
         10,
         {{key("b", 60), "Title b", std::nullopt, "Mar 6 · all day", tokyo(5, 23)}}},
        {"started, seven days ahead or already due: nothing; a week less a minute: yes",
         {event("past", tokyo(5, 9)), event("week", tokyo(12, 9)), event("soon", tokyo(5, 9, 5)),
          event("last", tokyo(12, 8, 59))},
         10,
         {{key("last", 10), "Title last", std::nullopt, "10 min before · starts " + timeOf(tokyo(12, 8, 59)),
           tokyo(12, 8, 49)}}},
        {"an empty place gives no subtitle, one of blanks stays as it is",
         {event("a", two, std::nullopt, QString()), event("b", two, std::nullopt, QStringLiteral("  "))},
         10,
         {{key("a", 10), "Title a", std::nullopt, "10 min before · starts " + timeOf(two), tokyo(5, 13, 50)},
          {key("b", 10), "Title b", QStringLiteral("  "), "10 min before · starts " + timeOf(two),
           tokyo(5, 13, 50)}}},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison of the whole pending list sees the requests of
        // this case alone.
        m_notifier.clear();
        m_manager.rescheduleEventNotifications(c.events, c.lead);
        EXPECT_EQ(m_notifier.pending(), c.expected) << c.what;
    }
}

TEST_F(NotificationManagerTest, JapaneseBodies) {
    // This scope takes over from the fixture's English until the end of the test.
    const InterfaceLanguage japanese(QStringLiteral("ja"));
    m_manager.rescheduleEventNotifications({event("a", tokyo(5, 14), QList<qint64>{0, 10}),
                                            event("b", tokyo(6, 0), QList<qint64>{60}, {}, true)},
                                           10);
    EXPECT_EQ(m_notifier.find(key("a", 10))->body, QStringLiteral("10分前・14:00 開始"));
    // A lead of 0 has wording of its own instead of "0 minutes before", in Japanese as in English.
    EXPECT_EQ(m_notifier.find(key("a", 0))->body, QStringLiteral("まもなく開始（14:00）"));
    EXPECT_EQ(m_notifier.find(key("b", 60))->body, QStringLiteral("3月6日・終日"));
}

TEST_F(NotificationManagerTest, OnlyTheSixtyFourEarliestEventsCountAndTheirOrderIsStable) {
    QList<CalendarEvent> events;
    // 70 events an hour apart, given latest first, the last eight of them at one start: e62 ... e69.
    for (int i = 69; i >= 0; --i) {
        // std::min holds the start at 62 hours after the first event, so e62 to e69 all begin at
        // midnight on 8 March. The loop counts down, which puts e69 first among them in the list.
        // Even that start is less than seven days ahead, so the window drops none of the events.
        events.append(event(QStringLiteral("e%1").arg(i), tokyo(5, 10).addSecs(3600LL * std::min(i, 62))));
    }
    // A timed event with an empty list takes a place without a request; an all-day one without
    // reminders takes none.
    events.prepend(event(QStringLiteral("silent"), tokyo(5, 9, 30), QList<qint64>{}));
    // If this event counted, it would take a place before midnight on the 8th, push e69 out and
    // leave 62 requests.
    events.prepend(event(QStringLiteral("allDay"), tokyo(6, 0), std::nullopt, std::nullopt, true));

    m_manager.rescheduleEventNotifications(events, 10);
    const QStringList ids = m_notifier.identifiers();
    // The silent event takes the first of the 64 places and e0 to e61 the next 62, which leaves
    // one place for the eight events with equal starts.
    EXPECT_EQ(ids.size(), 63) << "64 events, one of them silent";
    EXPECT_TRUE(ids.contains(key("e0", 10)));
    EXPECT_TRUE(ids.contains(key("e61", 10)));
    EXPECT_TRUE(ids.contains(key("e69", 10))) << "of the eight with the 64th start, the one given first";
    EXPECT_FALSE(ids.contains(key("e62", 10)));
    EXPECT_FALSE(ids.contains(key("e68", 10)));
}

TEST_F(NotificationManagerTest, EachOperationTouchesOnlyItsOwnRequests) {
    const QDateTime later = tokyo(5, 20);
    // These requests are put straight into the notifier, as if left from earlier, so that what the
    // manager removes can be told from what it leaves.
    m_notifier.add({QStringLiteral("dailySummary"), "Summary", std::nullopt, "body", later});
    m_notifier.add(
        {QStringLiteral("leave#me@example.com::cal::x"), "Time to leave", std::nullopt, "body", later});
    m_notifier.add({QStringLiteral("Leave#not-ours"), "old alert", std::nullopt, "body", later});
    m_notifier.add({key("old", 10), "old alert", std::nullopt, "body", later});

    // Rescheduling clears every pending request except the summary and those whose identifier
    // starts with "leave#". The one with a capital L matches neither and goes with the old alerts.
    m_manager.rescheduleEventNotifications({event("a", tokyo(5, 14))}, 10);
    EXPECT_EQ(m_notifier.removals, (QList<QStringList>{{QStringLiteral("Leave#not-ours"), key("old", 10)}}))
        << "every other request in one call";
    EXPECT_EQ(m_notifier.identifiers(), (QStringList{key("a", 10), QStringLiteral("dailySummary"),
                                                     QStringLiteral("leave#me@example.com::cal::x")}));

    // The record is emptied so that it holds only the calls made by the next operation.
    m_notifier.removals.clear();
    m_manager.removeLeaveNotifications();
    m_manager.removeLeaveNotifications();
    EXPECT_EQ(m_notifier.removals, (QList<QStringList>{{QStringLiteral("leave#me@example.com::cal::x")}}))
        << "the prefix is case-sensitive, and with none pending no call is made";
    m_manager.removeDailySummary();
    EXPECT_EQ(m_notifier.identifiers(), QStringList{key("a", 10)});

    // The summary and "Time to leave" only while their time lies ahead; an empty subtitle is none.
    m_manager.scheduleDailySummary("Today’s summary", "No events", m_clock.now());
    m_manager.scheduleLeaveNotification(QStringLiteral("leave#k"), "Time to leave", "body", QString(),
                                        m_clock.now().addSecs(-60));
    EXPECT_EQ(m_notifier.identifiers(), QStringList{key("a", 10)});
    // Whether the time is ahead is judged before the seconds are cut. 09:00:01 passes and is then
    // stored as 09:00:00, which equals the present; cutting first would drop the request.
    m_manager.scheduleDailySummary("Today’s summary", "No events", tokyo(5, 9, 0, 1));
    // 11:30:45 is cut to 11:30, and the null subtitle must arrive as nullopt.
    m_manager.scheduleLeaveNotification(QStringLiteral("leave#k"), "Time to leave", "body", QString(),
                                        tokyo(5, 11, 30, 45));
    EXPECT_EQ(m_notifier.find(QStringLiteral("dailySummary"))->fireTime, tokyo(5, 9))
        << "one second ahead is ahead; it fires at the start of its minute";
    EXPECT_EQ(m_notifier.find(QStringLiteral("leave#k")),
              (NotificationRequest{QStringLiteral("leave#k"), "Time to leave", std::nullopt, "body",
                                   tokyo(5, 11, 30)}));
}

}  // namespace

}  // namespace notification_manager_test
