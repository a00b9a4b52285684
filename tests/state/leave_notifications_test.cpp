// "Time to leave": which events get one, from where the way is measured, when it fires and what it says,
// and that the last run alone decides what stays pending.
#include "notification_fixture.h"

#include "foundation/date_formatting.h"

namespace leave_notifications_test {

namespace {

CalendarEvent placed(const QString& id, const QDateTime& start, const QDateTime& end,
                     std::optional<QString> location,
                     const QString& account = QStringLiteral("me@example.com"), bool allDay = false) {
    CalendarEvent event;
    event.id = id;
    event.calendarId =
        account == QLatin1String("subscription") ? QStringLiteral("sub::feed") : QStringLiteral("primary");
    event.accountEmail = account;
    event.summary = QStringLiteral("Event ") + id;
    event.location = std::move(location);
    event.start = start;
    event.end = end;
    event.isAllDay = allDay;
    return event;
}

QString leaveId(const QString& id, const QString& account = QStringLiteral("me@example.com")) {
    return QStringLiteral("leave#") + account + QStringLiteral("::primary::") + id;
}

class LeaveNotificationsTest : public NotificationFixture {
protected:
    std::unique_ptr<AppState> makeLeavingState() {
        auto state = makeNotifyingState();
        quietly(state->travelHomeBase, QStringLiteral("Home"));
        quietly(state->leaveNotificationsEnabled, true);
        return state;
    }
};

TEST_F(LeaveNotificationsTest, EachWayStartsAtThePlaceOfTheEventBeforeOrAtHome) {
    auto state = makeLeavingState();
    const QList<CalendarEvent> events{
        placed("old", tokyoTime(5, 1), tokyoTime(5, 2), "Akasaka"),  // ended seven hours ago
        placed("b", tokyoTime(5, 10, 30), tokyoTime(5, 11, 30), "Shibuya"),
        placed("a", tokyoTime(5, 9, 30), tokyoTime(5, 10), "Shinjuku"),
        placed("holiday", tokyoTime(5, 0), tokyoTime(6, 0), "Park", "me@example.com", true),
        placed("concert", tokyoTime(5, 12), tokyoTime(5, 13), "Hall", "subscription"),
        placed("c", tokyoTime(5, 14), tokyoTime(5, 15), "Tokyo Station"),
        placed("d", tokyoTime(6, 8), tokyoTime(6, 9), "Yokohama"),
        placed("e", tokyoTime(6, 8, 59, 59), tokyoTime(6, 10), "Kamakura"),  // a second inside the day
        placed("f", tokyoTime(6, 9), tokyoTime(6, 10), "Nikko"),             // exactly a day ahead
    };
    m_travel.seconds = {{"Home=>Shinjuku", 600},
                        {"Shinjuku=>Shibuya", 900},
                        {"Hall=>Tokyo Station", 1500},
                        {"Park=>Yokohama", 3600}};
    awaitTask(state->scheduleLeaveNotifications(events));

    EXPECT_EQ(m_travel.routesAsked(),
              (QStringList{"Home=>Shinjuku", "Shinjuku=>Shibuya", "Hall=>Tokyo Station", "Park=>Yokohama",
                           "Park=>Kamakura"}))
        << "the old event is too old; all-day and feed events are origins but never destinations";
    const QString tenThirty = makeDateFormatter(QStringLiteral("jmm")).format(tokyoTime(5, 10, 30));
    EXPECT_EQ(m_notifier.pending(),
              (QList<NotificationRequest>{
                  {leaveId("a"), "Time to leave", QStringLiteral("Event a"),
                   "about 10 min to Shinjuku · starts " +
                       makeDateFormatter(QStringLiteral("jmm")).format(tokyoTime(5, 9, 30)),
                   tokyoTime(5, 9, 15)},
                  {leaveId("b"), "Time to leave", QStringLiteral("Event b"),
                   "about 15 min to Shibuya · starts " + tenThirty, tokyoTime(5, 10, 10)},
                  {leaveId("c"), "Time to leave", QStringLiteral("Event c"),
                   "about 25 min to Tokyo Station · starts " +
                       makeDateFormatter(QStringLiteral("jmm")).format(tokyoTime(5, 14)),
                   tokyoTime(5, 13, 30)},
                  {leaveId("d"), "Time to leave", QStringLiteral("Event d"),
                   "about 1 hr to Yokohama · starts " +
                       makeDateFormatter(QStringLiteral("jmm")).format(tokyoTime(6, 8)),
                   tokyoTime(6, 6, 55)},
              }))
        << "five minutes before setting off; no route to Kamakura, no notification";

    // Japanese, on foot: the mode is read for each event, a stored text that names none means driving.
    const InterfaceLanguage japanese(QStringLiteral("ja"));
    quietly(state->travelModeRaw, QStringLiteral("walking"));
    awaitTask(state->scheduleLeaveNotifications({events[1], events[2]}));
    EXPECT_EQ(m_notifier.find(leaveId("b"))->body, QStringLiteral("Shibuyaまで約15分・10:30 開始"));
    EXPECT_EQ(m_notifier.find(leaveId("b"))->title, QStringLiteral("そろそろ出発"));
    ASSERT_EQ(m_travel.asked.size(), 2);
    EXPECT_EQ(std::get<2>(m_travel.asked.last()), TravelMode::walking);
    quietly(state->travelModeRaw, QStringLiteral("bicycle"));
    awaitTask(state->scheduleLeaveNotifications({events[1]}));
    ASSERT_EQ(m_travel.asked.size(), 1);
    EXPECT_EQ(std::get<2>(m_travel.asked.last()), TravelMode::automobile);
}

TEST_F(LeaveNotificationsTest, FiveAreTriedAtMostAndThoseWithoutAWayGetNone) {
    auto state = makeLeavingState();
    // Starts in 30 minutes, 40 minutes away: the time to leave has passed.
    QList<CalendarEvent> events{placed("late", tokyoTime(5, 9, 30), tokyoTime(5, 9, 45), "Far")};
    for (int i = 1; i <= 5; ++i) {
        events.append(placed(QStringLiteral("n%1").arg(i), tokyoTime(5, 12 + i), tokyoTime(5, 12 + i, 30),
                             QStringLiteral("Place %1").arg(i)));
    }
    m_travel.seconds = {{"Home=>Far", 2400}};
    for (int i = 1; i <= 5; ++i) {
        m_travel.seconds.insert(QStringLiteral("Place %1=>Place %2").arg(i - 1).arg(i), 600);
    }
    m_travel.seconds.insert("Far=>Place 1", 600);
    awaitTask(state->scheduleLeaveNotifications(events));
    EXPECT_EQ(m_travel.asked.size(), 5) << "the sixth is never tried, though the first gave nothing";
    EXPECT_EQ(m_notifier.identifiers(),
              (QStringList{leaveId("n1"), leaveId("n2"), leaveId("n3"), leaveId("n4")}));

    // No previous event and a home base of blanks: nothing to measure from, nothing asked. A previous
    // event whose place is blank is still the origin; a zero-length event is never its own previous.
    m_notifier.clear();
    m_travel.asked.clear();
    quietly(state->travelHomeBase, QStringLiteral(" \t "));
    awaitTask(
        state->scheduleLeaveNotifications({placed("alone", tokyoTime(5, 11), tokyoTime(5, 12), "Shibuya")}));
    EXPECT_TRUE(m_travel.asked.isEmpty());
    quietly(state->travelHomeBase, QStringLiteral("Home"));
    awaitTask(state->scheduleLeaveNotifications(
        {placed("blank", tokyoTime(5, 9), tokyoTime(5, 10), QStringLiteral("  ")),
         placed("next", tokyoTime(5, 11), tokyoTime(5, 12), "Shibuya"),
         placed("instant", tokyoTime(5, 15), tokyoTime(5, 15), "Ginza"),
         placed("blanks", tokyoTime(5, 16), tokyoTime(5, 17), QStringLiteral("   "))}));
    EXPECT_EQ(m_travel.routesAsked(), (QStringList{"  =>Shibuya", "Shibuya=>Ginza", "Ginza=>   "}));
    EXPECT_TRUE(m_notifier.pending().isEmpty());
}

TEST_F(LeaveNotificationsTest, TheLastRunAloneDecidesWhatStaysPending) {
    auto state = makeLeavingState();
    const CalendarEvent x = placed("x", tokyoTime(5, 11), tokyoTime(5, 12), "Shibuya");
    const CalendarEvent y = placed("y", tokyoTime(5, 13), tokyoTime(5, 14), "Shinjuku");
    m_travel.seconds = {{"Home=>Shibuya", 600}, {"Home=>Shinjuku", 600}, {"Shibuya=>Shinjuku", 600}};

    // Off: every "Time to leave" goes, nothing is asked, the rest stays.
    m_notifier.add({leaveId("stale"), "Time to leave", std::nullopt, "body", tokyoTime(5, 20)});
    m_notifier.add({QStringLiteral("dailySummary"), "Summary", std::nullopt, "body", tokyoTime(6, 8)});
    state->leaveNotificationsEnabled = false;
    drainEvents();
    EXPECT_EQ(m_notifier.identifiers(), QStringList{"dailySummary"});
    EXPECT_TRUE(m_travel.asked.isEmpty());

    // On again: the loaded events are scheduled without waiting for a refresh.
    publish(*state, {x});
    state->leaveNotificationsEnabled = true;
    drainEvents();
    EXPECT_EQ(m_notifier.identifiers(), (QStringList{leaveId("x"), "dailySummary"}));

    // A run still waiting for a travel time when the setting goes off adds nothing afterwards.
    m_travel.asked.clear();
    m_travel.hold = std::make_shared<Gate>();
    QCoro::Task<> waiting = state->scheduleLeaveNotifications({x, y});
    ASSERT_TRUE(m_travel.hold->hasWaiter());
    state->leaveNotificationsEnabled = false;
    drainEvents();
    m_travel.hold->open();
    awaitTask(std::move(waiting));
    EXPECT_EQ(m_notifier.identifiers(), QStringList{"dailySummary"});
    EXPECT_EQ(m_travel.asked.size(), 1) << "it stopped after its first wait";

    // Two runs waiting at once: the earlier stops, the later's events are the ones scheduled.
    quietly(state->leaveNotificationsEnabled, true);
    m_travel.hold = std::make_shared<Gate>();
    QCoro::Task<> first = state->scheduleLeaveNotifications({x});
    QCoro::Task<> second = state->scheduleLeaveNotifications({y});
    m_travel.hold->open();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_EQ(m_notifier.identifiers(), (QStringList{leaveId("y")}));
}

}  // namespace

}  // namespace leave_notifications_test
