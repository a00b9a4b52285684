// Travel-time events added before an event from its menus: what reaches the Google server or the local
// store, in which calendar, and what is shown when no calendar can take it.
#include "event_changes_fixture.h"

#include "services/travel_time_service.h"

namespace travel_time_events_test {

namespace {

// Seconds for every way while set; records each question.
class FixedTravelTimes final : public TravelTimeService {
public:
    // Empty at first, and travelTime then answers nullopt, which the automatic test uses for a way
    // that could not be found.
    std::optional<double> seconds;
    QStringList asked;  // "origin=>destination#mode"

    // Places are not looked up here: travelTime takes the addresses as plain text and records them
    // as given.
    QCoro::Task<std::optional<Coordinate>> geocode(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<double>> travelTime(QString origin, QString destination,
                                                  TravelMode mode) override {
        // Recorded before the answer, so a question answered with nullopt counts too. An empty
        // list therefore proves that the service was not asked at all.
        asked.append(origin + QStringLiteral("=>") + destination + QLatin1Char('#') + toRaw(mode));
        co_return seconds;
    }
    [[nodiscard]] bool hasRoute(TravelMode) const override { return true; }
};

class TravelTimeEventsTest : public EventChangesFixture {
protected:
    // The services hold pointers to this fixture's own members, so the returned state must be gone
    // before the fixture is. The tests keep it in a local variable, which ends first.
    std::unique_ptr<AppState> makeTravellingState(const QList<CalendarInfo>& calendars) {
        AppStateServices all = services();
        all.zoom = &m_zoom;
        all.travelTime = &m_travel;
        return makeState(calendars, all);
    }

    // Shared with the state by pointer: a test can change the seconds between two calls and read
    // the questions afterwards without building a new state.
    FixedTravelTimes m_travel;

    // An event of account A's primary calendar on the server, as it was loaded.
    CalendarEvent shibuyaMeeting(std::optional<QString> location = QStringLiteral("Shibuya")) {
        // Built in memory and not put on the server, so the writes a test counts are those of the
        // travel event alone.
        CalendarEvent event;
        event.id = QStringLiteral("meeting");
        event.calendarId = kA;
        event.accountEmail = kA;
        event.summary = QStringLiteral("Meeting");
        event.location = std::move(location);
        event.start = tokyo(2024, 3, 5, 10);
        event.end = tokyo(2024, 3, 5, 11);
        return event;
    }
};

TEST_F(TravelTimeEventsTest, ATravelEventEndsAtTheStartWithThePlaceAndNoAlertsInTheEventsCalendar) {
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    const CalendarInfo other = addGoogleCalendar(kB, kB, QStringLiteral("Other"));
    // The event's calendar stands second on purpose. Taking the first of the list would send the
    // POST to account B and fail the path check below.
    auto state = makeChangingState({other, work});

    mark();
    EXPECT_TRUE(awaitTask(state->addTravelTime(shibuyaMeeting(), 30)));
    EXPECT_EQ(writesSinceMark(), QStringList{"POST /calendars/a@example.com/events?sendUpdates=none"})
        << "the event's own calendar, not the first in the list";
    const QJsonObject body = bodiesSinceMark().first();
    EXPECT_EQ(body.value("summary").toString(), QStringLiteral("Travel: Shibuya"));
    EXPECT_EQ(body.value("location").toString(), QStringLiteral("Shibuya"));
    // 10:00 less 30 minutes is 9:30. The text is parsed before comparing, so the check is on the
    // moment and not on how its offset is written.
    EXPECT_EQ(QDateTime::fromString(body.value("start").toObject().value("dateTime").toString(), Qt::ISODate),
              tokyo(2024, 3, 5, 9, 30));
    EXPECT_EQ(QDateTime::fromString(body.value("end").toObject().value("dateTime").toString(), Qt::ISODate),
              tokyo(2024, 3, 5, 10));
    const QJsonObject reminders = body.value("reminders").toObject();
    // Compared as a JSON value: a missing key is undefined, which does not equal false, whereas
    // toBool() would let it pass.
    EXPECT_EQ(reminders.value("useDefault"), QJsonValue(false)) << "not the calendar's default alerts";
    EXPECT_TRUE(reminders.value("overrides").toArray().isEmpty()) << "and no alerts of its own";
    EXPECT_FALSE(body.contains("attendees") && !body.value("attendees").toArray().isEmpty());
    EXPECT_TRUE(loaded(*state, QStringLiteral("Travel: Shibuya")).has_value()) << "refreshed";
    EXPECT_TRUE(state->lastUndo->has_value()) << "undone like any other creation";

    // Japanese titles; a place of blanks is kept as it is; no place gives the bare word.
    useLanguage(QStringLiteral("ja"));
    struct Case {
        std::optional<QString> location;
        QString title;
    };
    // The second title ends in three blanks: the one after the colon and the two of the place
    // itself.
    const Case cases[] = {
        {QStringLiteral("渋谷"), QStringLiteral("移動: 渋谷")},
        {QStringLiteral("  "), QStringLiteral("移動:   ")},
        {std::nullopt, QStringLiteral("移動")},
    };
    for (const Case& c : cases) {
        // A new mark for each case, so that the single body checked is that of this case although
        // all the events go into the same calendar.
        mark();
        EXPECT_TRUE(awaitTask(state->addTravelTime(shibuyaMeeting(c.location), 15)));
        ASSERT_EQ(bodiesSinceMark().size(), 1);
        EXPECT_EQ(bodiesSinceMark().first().value("summary").toString(), c.title);
    }
}

TEST_F(TravelTimeEventsTest, ACalendarLeftOutOfTheListFallsBackToTheDefaultAndNoneShowsTheMessage) {
    const CalendarInfo local = grantedLocalCalendar();
    auto state = makeChangingState({local});

    // Zero or fewer minutes create nothing and say nothing.
    mark();
    // These two come first, while the local store is still empty; after the next creation
    // filesText could no longer show that nothing was written.
    EXPECT_FALSE(awaitTask(state->addTravelTime(shibuyaMeeting(), 0)));
    EXPECT_FALSE(awaitTask(state->addTravelTime(shibuyaMeeting(), -15)));
    EXPECT_TRUE(filesText(local.id).isEmpty());
    EXPECT_FALSE(state->errorMessage->has_value());

    // The event's calendar (account A's) is not in the list: the default target, here the local one.
    EXPECT_TRUE(awaitTask(state->addTravelTime(shibuyaMeeting(), 45)));
    EXPECT_TRUE(writesSinceMark().isEmpty()) << "nothing went to Google";
    const QByteArray stored = filesText(local.id);
    EXPECT_TRUE(stored.contains("SUMMARY:Travel: Shibuya")) << stored.constData();
    const std::optional<CalendarEvent> travel = loaded(*state, QStringLiteral("Travel: Shibuya"));
    ASSERT_TRUE(travel.has_value());
    // 45 minutes before 10:00. The end stays at the meeting's start.
    EXPECT_EQ(travel->start, tokyo(2024, 3, 5, 9, 15));
    EXPECT_EQ(travel->end, tokyo(2024, 3, 5, 10));

    // With the list emptied there is neither the event's own calendar nor a default to fall back
    // on.
    state->calendars = QList<CalendarInfo>{};
    EXPECT_FALSE(awaitTask(state->addTravelTime(shibuyaMeeting(), 30)));
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("No calendar was found to add the travel time to."));
}

TEST_F(TravelTimeEventsTest, AutomaticTravelTimeIsTheWayFromHomeInWholeMinutesAtLeastFive) {
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    auto state = makeTravellingState({work});

    // Without a home base nothing is asked.
    state->travelHomeBase = QStringLiteral(" \t");
    EXPECT_FALSE(
        awaitTask(state->addAutomaticTravelTime(tokyo(2024, 3, 5, 10), QStringLiteral("Shibuya"), work)));
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral(
                  "For automatic travel time, set your home or base address under Travel time in Settings."));
    EXPECT_TRUE(m_travel.asked.isEmpty());

    // No way found: the message says so and nothing is created.
    state->errorMessage = std::nullopt;
    state->travelHomeBase = QStringLiteral("  Home Street 1\t");
    mark();
    EXPECT_FALSE(
        awaitTask(state->addAutomaticTravelTime(tokyo(2024, 3, 5, 10), QStringLiteral("Shibuya"), work)));
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("The travel time could not be worked out. Check how the place is written."));
    // The seconds are still unset here, and the mode is the one in force before the test chooses
    // walking.
    EXPECT_EQ(m_travel.asked, QStringList{"Home Street 1=>Shibuya#automobile"})
        << "from the trimmed home base";
    EXPECT_TRUE(writesSinceMark().isEmpty());

    state->errorMessage = std::nullopt;
    state->travelModeRaw = QStringLiteral("walking");
    // Seconds to minutes: 450 s is 7.5 and gives 8, 2730 s is 45.5 and gives 46, 2700 s is 45
    // exactly. 120 s is 2 minutes and 89 s about 1.5, and both are raised to the least of 5.
    const std::pair<double, int> cases[] = {{120, 5}, {450, 8}, {2700, 45}, {89, 5}, {2730, 46}};
    for (const auto& [seconds, minutes] : cases) {
        m_travel.seconds = seconds;
        mark();
        EXPECT_TRUE(
            awaitTask(state->addAutomaticTravelTime(tokyo(2024, 3, 5, 10), QStringLiteral("Shibuya"), work)));
        ASSERT_EQ(bodiesSinceMark().size(), 1) << seconds;
        const QJsonObject body = bodiesSinceMark().first();
        EXPECT_EQ(body.value("summary").toString(), QStringLiteral("Travel: Shibuya"));
        EXPECT_EQ(
            QDateTime::fromString(body.value("start").toObject().value("dateTime").toString(), Qt::ISODate),
            tokyo(2024, 3, 5, 10).addSecs(-60LL * minutes))
            << seconds << " s";
        EXPECT_EQ(
            QDateTime::fromString(body.value("end").toObject().value("dateTime").toString(), Qt::ISODate),
            tokyo(2024, 3, 5, 10));
    }
    // The mode is read at the time of the call: the same state asked for automobile before
    // travelModeRaw was changed.
    EXPECT_TRUE(m_travel.asked.last().endsWith(QLatin1String("#walking")));
    EXPECT_FALSE(state->errorMessage->has_value());
}

}  // namespace

}  // namespace travel_time_events_test
