#pragma once

// A mirrored event and a series with occurrences moved on their own, on the fake Google server and as
// the state shows them: the ground of the tests of changes of several Google writes.
#include "event_changes_fixture.h"

#include "support/fake_google_records.h"

#include <cctype>
#include <string>

inline const QString kTeamId = QStringLiteral("team@group.calendar.google.com");
inline const QString kReadOnlyId = QStringLiteral("holidays@group.calendar.google.com");
// Every request about the events of Team.
inline const GoogleRequestMatch kTeamEvents{{}, "/calendars/" + kTeamId + "/events", true, {}, {}};

// A row's name as a test's name: letters and digits kept, anything else "_".
inline std::string testNameOf(const char* rowName) {
    std::string name = rowName;
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

inline GoogleRequestMatch withMethod(GoogleRequestMatch match, const char* method) {
    match.method = method;
    return match;
}

class MirrorAndSeriesFixture : public TwoAccountsFixture {
public:
    explicit MirrorAndSeriesFixture(std::chrono::milliseconds replyTimeout = std::chrono::milliseconds(10000))
        : TwoAccountsFixture(replyTimeout) {
        m_google.addCalendar(
            kA, QJsonObject{{"id", kReadOnlyId}, {"summary", "Holidays"}, {"accessRole", "reader"}});
        m_readOnly = googleCalendar(kA, kReadOnlyId);
        m_readOnly.summary = QStringLiteral("Holidays");
        m_readOnly.isMutable = false;
        m_readOnly.accessRole = QStringLiteral("reader");
    }

    FakeGoogleServer& google() { return m_google; }

    // "Mirror E" in Work on 6 March 2024 from 10:00 to 11:00 with a full copy in Team; a read-only
    // calendar and a local one, which can hold no copy, are listed too.
    std::unique_ptr<AppState> stateWithMirroredEvent() {
        auto state = makeChangingState({m_work, m_team, m_readOnly, grantedLocalCalendar()});
        EventDraft draft;
        draft.summary = QStringLiteral("Mirror E");
        draft.start = tokyo(2024, 3, 6, 10);
        draft.end = tokyo(2024, 3, 6, 11);
        EXPECT_TRUE(awaitTask(
            state->createEventWithMirrors(m_work, draft, {{m_team.calendarKey(), false}}, false, false)));
        EXPECT_FALSE(state->errorMessage->has_value());
        return state;
    }

    // A weekly series "Weekly sync" on Mondays at 09:00 from 4 March 2024, five times; the occurrences
    // of 11, 18 and 25 March each moved a day later on their own.
    std::unique_ptr<AppState> stateWithMovedOccurrences() {
        const auto tokyoTime = [](const char* wallTime) {
            return QJsonObject{{"dateTime", wallTime}, {"timeZone", "Asia/Tokyo"}};
        };
        m_seriesId = m_google.addEvent(kA, kA,
                                       QJsonObject{{"summary", "Weekly sync"},
                                                   {"start", tokyoTime("2024-03-04T09:00:00")},
                                                   {"end", tokyoTime("2024-03-04T10:00:00")},
                                                   {"recurrence", QJsonArray{"RRULE:FREQ=WEEKLY;COUNT=5"}}});
        for (const int day : {11, 18, 25}) {
            const auto at = [day](int dayShift, int hour) {
                return QJsonObject{{"dateTime", QStringLiteral("2024-03-%1T%2:00:00+09:00")
                                                    .arg(day + dayShift)
                                                    .arg(hour, 2, 10, QLatin1Char('0'))}};
            };
            m_exceptionIds.append(m_google.addEvent(kA, kA,
                                                    QJsonObject{{"recurringEventId", m_seriesId},
                                                                {"summary", "Weekly sync"},
                                                                {"originalStartTime", at(0, 9)},
                                                                {"start", at(1, 9)},
                                                                {"end", at(1, 10)}}));
        }
        auto state = makeChangingState({m_work});
        awaitTask(state->refresh(true));
        return state;
    }

    // The live events of a calendar of account A.
    QList<QJsonObject> live(const QString& calendarId) const {
        QList<QJsonObject> found;
        for (const QJsonObject& event : m_google.storedEvents(kA, calendarId)) {
            if (!fake_google::isCancelled(event)) {
                found.append(event);
            }
        }
        return found;
    }
    // "summary start" of each live event of a calendar of account A.
    QStringList liveTitlesAndStarts(const QString& calendarId) const {
        QStringList lines;
        for (const QJsonObject& event : live(calendarId)) {
            lines.append(event.value("summary").toString() + u' ' +
                         event.value("start").toObject().value("dateTime").toString());
        }
        return lines;
    }
    bool isCancelled(const QString& eventId) const {
        return fake_google::isCancelled(m_google.event(kA, kA, eventId).value_or(QJsonObject()));
    }
    QJsonArray seriesRules() const {
        return m_google.event(kA, kA, m_seriesId).value_or(QJsonObject()).value("recurrence").toArray();
    }

    using EventChangesFixture::loaded;
    using EventChangesFixture::startsOf;
    using LocalStoreServiceTest::tokyo;

    CalendarInfo m_readOnly;
    QString m_seriesId;
    QStringList m_exceptionIds;
};
